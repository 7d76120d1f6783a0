// SHA-256 in hex: the key under which a run is kept once.
#pragma once
#include <string>
#include <string_view>

std::string sha256Hex(std::string_view bytes);
