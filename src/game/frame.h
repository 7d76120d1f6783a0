// Composes one whole frame into the screen's pixels and shows it.
#pragma once

void composeFrame();
