/*
 * Moves debugger records over a Unix stream socket and sets up both of its ends. The listener
 * binds a socket file in the folder DebugSocketFolder picks, ConnectToDebugClient searches that
 * same folder, and each side ends up with a CSocketDebugTransport that owns its descriptor. Send
 * writes header and data as one run of bytes; Receive reads the header first, then as many bytes
 * as it announces. A failed write or broken record goes through Fail, after which the transport
 * stays closed.
 */
#include "platform/debuglink/SocketDebugTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/Time.h"

namespace plat {

namespace {

constexpr size_t kHeaderSize = 8;

void PutUint32(uint8_t* bytes, uint32_t value) {
  // Shifting fixes the byte order whatever the processor's own: 4376 (0x1118) becomes 18 11 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetUint32(const uint8_t* bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[i]) << (8 * i);
  return value;
}

// Waits for the socket to be readable; false on timeout.
bool WaitReadable(int socket, int timeoutMs) {
  pollfd entry{socket, POLLIN, 0};
  for (;;) {
    const int ready = poll(&entry, 1, timeoutMs);
    // A hang-up also makes poll return a positive count, so a closed peer counts as readable and
    // recv then reports the end.
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // the read that follows reports the fault
  }
}

std::optional<sockaddr_un> SocketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The path needs room for its terminating zero, so one exactly as long as sun_path is refused
  // too.
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

int NewStreamSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

// A connected socket to `path`, or -1.
int ConnectTo(const std::filesystem::path& path) {
  const auto address = SocketAddress(path);
  if (!address) return -1;
  const int fd = NewStreamSocket();
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A folder of ours that no one else may enter.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat info{};
  // lstat does not follow a link, so a link to a folder fails the directory test. The mask catches
  // group and other permissions: 0700 leaves 0 and passes, 0750 leaves 050 and fails.
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

bool IsOwnFolder(const std::filesystem::path& folder) {
  struct stat info{};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

std::vector<std::filesystem::path> ClientSockets(const std::filesystem::path& folder, std::string_view clientName) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  // A folder that cannot be opened sets the error and gives an empty loop, hence no sockets.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().find(clientName) == std::string::npos) continue;
    if (entry.is_socket(error)) found.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the choice among several clients repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

CSocketDebugTransport::CSocketDebugTransport(int socket, int recordCompletionMs)
    : m_socket(socket), m_recordCompletionMs(recordCompletionMs) {}

CSocketDebugTransport::~CSocketDebugTransport() {
  if (m_socket >= 0) close(m_socket);
}

DebugReceive CSocketDebugTransport::Fail() {
  if (m_socket >= 0) close(m_socket);
  // The -1 makes later calls to Send and Receive return at once and keeps the destructor from
  // closing the descriptor twice.
  m_socket = -1;
  return DebugReceive::Closed;
}

bool CSocketDebugTransport::Send(uint32_t type, const void* data, size_t size) {
  if (m_socket < 0) return false;
  std::vector<uint8_t> bytes(kHeaderSize + size);
  PutUint32(bytes.data(), type);
  PutUint32(bytes.data() + 4, static_cast<uint32_t>(size));
  if (size > 0) std::memcpy(bytes.data() + kHeaderSize, data, size);
  for (size_t sent = 0; sent < bytes.size();) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error instead of a SIGPIPE, which by default ends the process.
    const ssize_t count = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      Fail();
      return false;
    }
    sent += size_t(count);
  }
  return true;
}

bool CSocketDebugTransport::ReadFully(uint8_t* bytes, size_t size, uint32_t startMs) {
  for (size_t done = 0; done < size;) {
    // Header and data share one start time, so a slow sender gains nothing by trickling bytes:
    // with 2000 ms allowed and 1500 gone, the next wait is at most 500.
    const int left = m_recordCompletionMs - int(TimeMilliseconds() - startMs);
    if (left <= 0 || !WaitReadable(m_socket, left)) return false;
    const ssize_t count = recv(m_socket, bytes + done, size - done, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += size_t(count);
  }
  return true;
}

DebugReceive CSocketDebugTransport::Receive(DebugRecord& record, int timeoutMs) {
  if (m_socket < 0) return DebugReceive::Closed;
  // The caller's timeout covers only the wait for a record to begin. Nothing has been read yet, so
  // after Timeout the stream is still at a record boundary.
  if (!WaitReadable(m_socket, timeoutMs)) return DebugReceive::Timeout;
  const uint32_t startMs = TimeMilliseconds();
  uint8_t header[kHeaderSize];
  if (!ReadFully(header, kHeaderSize, startMs)) return Fail();
  const uint32_t size = GetUint32(header + 4);
  // Checked before the resize, so the announced size cannot force a huge allocation; 4376 passes,
  // 4377 ends the connection.
  if (size > kMaxDebugRecordSize) return Fail();
  record.type = GetUint32(header);
  record.data.resize(size);
  if (!ReadFully(record.data.data(), size, startMs)) return Fail();
  return DebugReceive::Record;
}

std::optional<std::filesystem::path> DebugSocketFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    // A variable that is set but names an unsuitable folder gives no folder at all; only an unset
    // or empty one leads to the temporary folder.
    if (IsOwnFolder(runtime)) return std::filesystem::path(runtime);
    return std::nullopt;
  }
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error) / ("luadebug-" + std::to_string(geteuid()));
  if (error) return std::nullopt;
  // An existing folder is accepted here, since an earlier run may have made it; the check that
  // follows decides whether it may be used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!IsPrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::unique_ptr<CDebugTransport> ConnectToDebugClient(std::string_view clientName, int timeoutMs) {
  const auto folder = DebugSocketFolder();
  if (!folder) return nullptr;
  const uint32_t startMs = TimeMilliseconds();
  for (;;) {
    // Listed afresh on each pass, so a client started during the wait is found. A socket file
    // nobody listens on refuses the connection and the next one is tried.
    for (const auto& path : ClientSockets(*folder, clientName)) {
      const int fd = ConnectTo(path);
      if (fd >= 0) return std::make_unique<CSocketDebugTransport>(fd);
    }
    // Tested after the search, so a timeout of zero or less still searches once.
    if (int(TimeMilliseconds() - startMs) >= timeoutMs) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::unique_ptr<CDebugClientListener> CDebugClientListener::Open(std::string_view socketName) {
  const auto folder = DebugSocketFolder();
  // A slash would let the name point outside the folder.
  if (!folder || socketName.empty() || socketName.find('/') != std::string_view::npos) return nullptr;
  const std::filesystem::path path = *folder / std::string(socketName);
  const auto address = SocketAddress(path);
  if (!address) return nullptr;
  if (const int running = ConnectTo(path); running >= 0) {
    close(running);
    return nullptr;
  }
  struct stat info{};
  // bind fails on a path that exists, so the dead socket file has to go first. Anything other than
  // a socket is kept, and bind then fails.
  if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(path.c_str());
  const int fd = NewStreamSocket();
  if (fd < 0) return nullptr;
  // Only this user may connect, whatever folder the socket lies in.
  const mode_t previous = umask(077);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
  // The umask belongs to the whole process, so it is put back once bind has created the file.
  umask(previous);
  if (!bound || listen(fd, 1) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<CDebugClientListener>(new CDebugClientListener(fd, path));
}

CDebugClientListener::~CDebugClientListener() {
  close(m_socket);
  // Closing a socket does not remove its file.
  unlink(m_path.c_str());
}

std::unique_ptr<CDebugTransport> CDebugClientListener::Accept(int timeoutMs) {
  if (!WaitReadable(m_socket, timeoutMs)) return nullptr;
  // The new descriptor does not inherit close-on-exec from the listener, so it is asked for here.
  const int fd = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<CSocketDebugTransport>(fd);
}

}  // namespace plat
