// Written by tools/artgen: the byte length of every checked data file.
#pragma once
#include <cstdint>
constexpr uint32_t logoFileSize = 0;
constexpr uint32_t santaFileSize = 0;
constexpr uint32_t noseFileSize = 0;
constexpr uint32_t deerFileSize = 0;
constexpr uint32_t playerFileSize = 0;
constexpr uint32_t skisFileSize = 0;
constexpr uint32_t puffFileSize = 0;
constexpr uint32_t handFileSize = 0;
constexpr uint32_t zzzzzFileSize = 0;
constexpr uint32_t horizon1FileSize = 0;
constexpr uint32_t horizon2FileSize = 0;
constexpr uint32_t horizon3FileSize = 0;
constexpr uint32_t textureFileSize = 0;
