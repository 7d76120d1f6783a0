// stb_image from Debian's libstb-dev, PNG only, for the Windows edition's
// src/backend/stbpicture.cpp (the browser's comes with emscripten).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
