// Devices that only note whether a page shows text: the text callbacks of a MuPDF device whose struct
// (fz_device first) has the flags visibleText and invisibleText.
#pragma once

#include <mupdf/fitz.h>

namespace kpdfr {

template <typename Device> struct TextNoting {
    static void Visible(fz_device* device) { reinterpret_cast<Device*>(device)->visibleText = true; }
    static void Fill(fz_context*, fz_device* device, const fz_text*, fz_matrix, fz_colorspace*, const float*,
                     float, fz_color_params) {
        Visible(device);
    }
    static void Stroke(fz_context*, fz_device* device, const fz_text*, const fz_stroke_state*, fz_matrix,
                       fz_colorspace*, const float*, float, fz_color_params) {
        Visible(device);
    }
    static void Clip(fz_context*, fz_device* device, const fz_text*, fz_matrix, fz_rect) { Visible(device); }
    static void ClipStroke(fz_context*, fz_device* device, const fz_text*, const fz_stroke_state*, fz_matrix,
                           fz_rect) {
        Visible(device);
    }
    // MuPDF hands text in render mode 3 (neither filled, stroked nor clipped) to ignore_text.
    static void Ignore(fz_context*, fz_device* device, const fz_text*, fz_matrix) {
        reinterpret_cast<Device*>(device)->invisibleText = true;
    }

    static void Install(fz_device& device) {
        device.fill_text = Fill;
        device.stroke_text = Stroke;
        device.clip_text = Clip;
        device.clip_stroke_text = ClipStroke;
        device.ignore_text = Ignore;
    }
};

} // namespace kpdfr
