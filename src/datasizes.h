// Written by tools/artgen: the byte length of every checked data file.
#pragma once
#include <cstdint>
constexpr uint32_t logoFileSize = 8232;
constexpr uint32_t santaFileSize = 1929;
constexpr uint32_t noseFileSize = 566;
constexpr uint32_t deerFileSize = 1080;
constexpr uint32_t playerFileSize = 1967;
constexpr uint32_t skisFileSize = 1363;
constexpr uint32_t puffFileSize = 3987;
constexpr uint32_t handFileSize = 339;
constexpr uint32_t zzzzzFileSize = 532;
constexpr uint32_t horizon1FileSize = 5463;
constexpr uint32_t horizon2FileSize = 10725;
constexpr uint32_t horizon3FileSize = 2438;
constexpr uint32_t textureFileSize = 3681;
