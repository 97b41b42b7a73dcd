/*
 * Turns 16-bit PCM into a complete Ogg Vorbis stream in memory. EncodeOgg writes the three header
 * packets, hands the encoder the whole sound, then drains blocks into packets and packets into
 * pages. AppendPage copies a page as soon as libogg yields it, because the page only points into
 * the stream's buffers, which later calls reuse.
 */
#pragma once

// Ogg Vorbis encoding with libvorbisenc, for the tools that make the sample
// game's voices and for the tests' tiny sound files.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <vector>

inline void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encodes interleaved 16-bit samples; with `pagePerPacket` every audio
// packet ends its page, so that even a short sound has several.
inline std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& pcm, int channels, long rate,
                                      bool pagePerPacket = false) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) return out;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing here closes the header pages, since Vorbis in Ogg needs its audio to begin on a fresh
  // page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  // Integer division drops an incomplete last frame: 5 stereo samples give 2 frames.
  const int frames = int(pcm.size()) / channels;
  float** buffer = vorbis_analysis_buffer(&dsp, frames);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) buffer[c][i] = float(pcm[size_t(i * channels + c)]) / 32768.0f;
  }
  vorbis_analysis_wrote(&dsp, frames);
  // A count of zero marks the end of the sound; without it the last blocks would stay in the
  // encoder.
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      // Flush forces out a page that is only partly filled, while pageout waits until enough data
      // has gathered.
      while (pagePerPacket ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        AppendPage(out, page);
      }
    }
  }
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}
