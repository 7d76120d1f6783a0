/*
 * Measures how text stands out on the frame the game state would compose now. It composes that
 * frame once as it is, then twice more with the font sheet's light glyph pixels replaced by
 * markers 1 and 2, and treats the pixels that show each marker in turn as strokes. Each stroke
 * pixel is compared with the mean luminance of the non-stroke pixels within two of it. The ratios
 * are then summarised as a median, a worst tenth and an AA share. The global screen and font sheet
 * are both changed along the way and restored before the measuring starts.
 */
#include "contrast.h"

#include "game/frame.h"
#include "game/loop.h"
#include "game/objects.h"
#include "gfx/font.h"
#include "gfx/screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

double relativeLuminance(uint16_t pixel) {
    auto linear = [](int c8) {
        const double c = c8 / 255.0;
        // sRGB to linear light with the WCAG threshold: below 0.03928 the curve is a straight
        // line, above it a 2.4 power.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Widening repeats the top bits, so 5- and 6-bit channels reach the full 0..255 range: r=31
    // gives 248|7=255, and g=63 gives 252|3=255.
    const int r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
    return 0.2126 * linear(r << 3 | r >> 2) + 0.7152 * linear(g << 2 | g >> 4) + 0.0722 * linear(b << 3 | b >> 2);
}

TextContrast measureTextContrast(const Session& game) {
    const int w = screen->width, h = screen->height;
    // Copied first because composeFrame overwrites the screen; it is put back at the end.
    const std::vector<uint16_t> shown(screen->pixels, screen->pixels + screen->pixelCount);
    // The frame as the game's state stands now: the controls may have changed
    // screens after the pass composed what it showed.
    composeFrame(game, *screen);
    const std::vector<uint16_t> frame(screen->pixels, screen->pixels + screen->pixelCount);
    Image& sheet = *gameFont->image;
    const std::vector<uint16_t> glyphs(sheet.pixels, sheet.pixels + sheet.pixelCount);

    // Markers 1 and 2 are near-black, drawn (not 0) and never both where a
    // stroke is not: a stroke pixel is one that shows each in its turn.
    std::vector<bool> stroke(frame.size(), true);
    for (uint16_t marker : {uint16_t(1), uint16_t(2)}) {
        for (uint32_t i = 0; i < sheet.pixelCount; i++)
            if (glyphs[i] && relativeLuminance(glyphs[i]) > 0.5) sheet.pixels[i] = marker;
        composeFrame(game, *screen);
        // Starts all true and is ANDed after each pass, so a scene pixel that happens to equal one
        // marker is still dropped.
        for (size_t i = 0; i < frame.size(); i++) stroke[i] = stroke[i] && screen->pixels[i] == marker;
    }
    std::copy(glyphs.begin(), glyphs.end(), sheet.pixels);
    std::copy(shown.begin(), shown.end(), screen->pixels);

    std::vector<double> ratios;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!stroke[size_t(y) * w + x]) continue;
            double sum = 0;
            int count = 0;
            // A 5×5 window clipped at the screen edges; stroke pixels inside it are left out of
            // the mean.
            for (int v = std::max(0, y - 2); v <= std::min(h - 1, y + 2); v++)
                for (int u = std::max(0, x - 2); u <= std::min(w - 1, x + 2); u++)
                    if (!stroke[size_t(v) * w + u]) {
                        sum += relativeLuminance(frame[size_t(v) * w + u]);
                        count++;
                    }
            // A stroke pixel with only strokes within two has no background to compare with and is
            // not counted in strokePixels.
            if (!count) continue;
            const double a = relativeLuminance(frame[size_t(y) * w + x]), b = sum / count;
            // The WCAG ratio: white (1.0) on black (0) gives 1.05/0.05 = 21, and equal luminances
            // give 1.
            ratios.push_back((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
    TextContrast c;
    c.strokePixels = int(ratios.size());
    // With no strokes, every field stays 0.
    if (ratios.empty()) return c;
    std::sort(ratios.begin(), ratios.end());
    c.median = ratios[ratios.size() / 2];
    // The ratios are sorted ascending, so low indices are the worst: with 10 ratios the median is
    // ratios[5] and worstTenth is ratios[1].
    c.worstTenth = ratios[ratios.size() / 10];
    c.shareAA = double(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r >= 4.5; })) /
                double(ratios.size());
    return c;
}
