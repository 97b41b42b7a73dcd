#pragma once

#include <array>
#include <cstdint>

namespace ix {

enum class Format { Rgb555, Rgb565, Rgb32 };

// Turns one block of dequantised coefficients (natural order) into samples of
// 16 times the picture value, in place. The mask (bits 0-7 columns, 8-15
// rows) picks the pass order, which the truncating shifts make part of the
// result.
void InverseTransform(std::array<int32_t, 64>& block, uint16_t mask);

// The same transform built for one instruction set; each gives the same
// values. The AVX2 build is null where the processor has no AVX2.
using BlockTransformer = void (*)(std::array<int32_t, 64>& block, uint16_t mask);
BlockTransformer PortableBlockTransformer();
BlockTransformer Avx2BlockTransformer();

using SampleBlocks = std::array<std::array<int32_t, 64>, 3>;

// Writes the 8x8 pixels of three sample blocks (Y, Cb, Cr) at `target`,
// rows `pitch` bytes apart, with the fastest build this processor runs.
void ConvertBlock(Format format, const SampleBlocks& samples, uint8_t* target, int pitch);

// The same conversion built for one instruction set; each gives the same
// bytes. The AVX2 build is null where the processor has no AVX2.
using BlockConverter = void (*)(const SampleBlocks& samples, uint8_t* target, int pitch);
BlockConverter PortableBlockConverter(Format format);
BlockConverter Avx2BlockConverter(Format format);

}  // namespace ix
