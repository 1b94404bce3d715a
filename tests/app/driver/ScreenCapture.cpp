/*
 * Copies a rectangle of the screen into a temporary DIB section and hands its pixels to a
 * callback, which either writes them to a BMP file or converts them to COLORREF values. Both
 * public functions share the one capture helper and differ in the depth and row order they ask
 * for. The pixel memory belongs to the bitmap, so a callback must finish with it before it
 * returns.
 */
#include "ScreenCapture.h"

namespace ZARN::test {

// A Linux path as a program under Wine reaches it.
std::string windowsPath(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

namespace {

// The screen's part under rect copied into a DIB of bitCount bits a pixel (top row first when
// topDown), which use is given while it lives; false when the copy or use failed.
template <typename Use>
bool withScreenBits(const RECT& rect, WORD bitCount, bool topDown, Use use) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A negative height makes row 0 the top one; use sees the same sign in info.
    info.biHeight = topDown ? -height : height;
    info.biPlanes = 1;
    info.biBitCount = bitCount;
    info.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    bool ok = bitmap != nullptr;
    if (ok) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
        // GDI may batch drawing, so the copy must be flushed before bits is read directly.
        GdiFlush();
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(memory, previous);
    }
    ok = ok && use(info, bits);
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace

// The screen's part under rect as a 24-bit bottom-up BMP file.
bool saveBitmap(const RECT& rect, const std::string& path) {
    return withScreenBits(rect, 24, false, [&](BITMAPINFOHEADER& info, const void* bits) {
        const DWORD height = static_cast<DWORD>(info.biHeight);
        // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
        // gives 16.
        const DWORD stride = (static_cast<DWORD>(info.biWidth) * 3 + 3) & ~3u;
        BITMAPFILEHEADER head = {};
        head.bfType = 0x4D42; // "BM"
        head.bfOffBits = sizeof head + sizeof info;
        head.bfSize = head.bfOffBits + stride * height;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        bool ok = WriteFile(file, &head, sizeof head, &written, nullptr) &&
                  WriteFile(file, &info, sizeof info, &written, nullptr) &&
                  WriteFile(file, bits, stride * height, &written, nullptr);
        CloseHandle(file);
        return ok;
    });
}

bool capturePixels(const RECT& rect, std::vector<COLORREF>& pixels) {
    return withScreenBits(rect, 32, true, [&](const BITMAPINFOHEADER& info, const void* bits) {
        const auto* quads = static_cast<const RGBQUAD*>(bits);
        // Rows of 32-bit pixels have no padding, so one index runs through the whole image; the
        // height is negated because it was asked for top-down.
        pixels.resize(static_cast<std::size_t>(info.biWidth) *
                      static_cast<std::size_t>(-info.biHeight));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue);
        }
        return true;
    });
}

} // namespace ZARN::test
