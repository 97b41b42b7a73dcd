#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// Memory that ends at an unreadable page: a block taken from its end faults
// on any access past it.
class GuardedBytes {
 public:
  explicit GuardedBytes(size_t size) : m_page(size_t(sysconf(_SC_PAGESIZE))) {
    m_usable = (size + m_page - 1) / m_page * m_page;
    void* pages = mmap(nullptr, m_usable + m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_pages = pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
    if (m_pages && mprotect(m_pages + m_usable, m_page, PROT_NONE) != 0) {
      munmap(m_pages, m_usable + m_page);
      m_pages = nullptr;
    }
  }
  ~GuardedBytes() {
    if (m_pages) munmap(m_pages, m_usable + m_page);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // `size` bytes ending at the guard, or null when they do not fit.
  uint8_t* AtTheEnd(size_t size) { return m_pages && size <= m_usable ? m_pages + m_usable - size : nullptr; }

 private:
  size_t m_page, m_usable = 0;
  uint8_t* m_pages = nullptr;
};
