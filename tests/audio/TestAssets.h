// A throw-away assets folder for tests that need a few packaged files: plain bytes, a white BMP image
// (SDL_image finds the format by content, so any file name works) or a short PCM WAV tone.
#pragma once
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TestAssets {
public:
    TestAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-assets-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TestAssets() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    TestAssets(const TestAssets&) = delete;
    TestAssets& operator=(const TestAssets&) = delete;

    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A copy of a file of the build's assets (for real MP3s, which only the asset tools can make).
    void copyAsset(const std::string& name, const std::string& asset) const {
        std::error_code ec;
        std::filesystem::copy_file(std::string(QUORVEL_ASSETS_DIR) + "/" + asset, path(name),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    std::string bytesOfAsset(const std::string& asset) const {
        std::ifstream in(std::string(QUORVEL_ASSETS_DIR) + "/" + asset, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // 24-bit BMP rows are stored bottom-up and padded to 4 bytes.
    void writeImage(const std::string& name, int width, int height) const {
        int row = (width * 3 + 3) & ~3;
        std::string bmp = "BM";
        put32(bmp, 54 + row * height);
        put32(bmp, 0);
        put32(bmp, 54);
        put32(bmp, 40);
        put32(bmp, width);
        put32(bmp, height);
        put16(bmp, 1);
        put16(bmp, 24);
        for (int i = 0; i < 6; ++i) put32(bmp, 0);
        bmp.append(static_cast<size_t>(row * height), '\xff');
        write(name, bmp);
    }

    // A 16-bit mono sine tone.
    void writeTone(const std::string& name, double seconds, int rate = 22050) const {
        int samples = static_cast<int>(seconds * rate);
        std::string wav = "RIFF";
        put32(wav, 36 + samples * 2);
        wav += "WAVEfmt ";
        put32(wav, 16);
        put16(wav, 1);
        put16(wav, 1);
        put32(wav, rate);
        put32(wav, rate * 2);
        put16(wav, 2);
        put16(wav, 16);
        wav += "data";
        put32(wav, samples * 2);
        for (int i = 0; i < samples; ++i)
            put16(wav, static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate)));
        write(name, wav);
    }

private:
    static void put16(std::string& out, int v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    }
    static void put32(std::string& out, int v) {
        put16(out, v & 0xffff);
        put16(out, (v >> 16) & 0xffff);
    }

    std::string dir_;
};
