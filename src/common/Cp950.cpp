/*
 * Converts between QString and code page 950 bytes. On Windows this goes through
 * WideCharToMultiByte and MultiByteToWideChar, elsewhere through iconv, where each unconvertible
 * unit becomes "?". Cp950Encoder holds one iconv descriptor for repeated encoding. toCp950 builds
 * a new encoder on each call, and fromCp950 opens and closes its own descriptor.
 */
#include "common/Cp950.h"

#include <QList>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

#ifdef Q_OS_WIN

namespace {
constexpr UINT kCodePage = 950;
}

Cp950Encoder::Cp950Encoder() = default;
Cp950Encoder::~Cp950Encoder() = default;

QByteArray Cp950Encoder::encode(const QString& text) {
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    // The first call has no output buffer and only measures the size; the second fills a buffer of
    // that size, with "?" for unmappable characters.
    int size = WideCharToMultiByte(kCodePage, 0, wide, int(text.size()), nullptr, 0, "?", nullptr);
    QByteArray out(size, '\0');
    WideCharToMultiByte(kCodePage, 0, wide, int(text.size()), out.data(), size, "?", nullptr);
    return out;
}

QString fromCp950(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    int size = MultiByteToWideChar(kCodePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(kCodePage, 0, bytes.constData(), int(bytes.size()), out.data(), size);
    return QString::fromWCharArray(out.data(), size);
}

#else

namespace {

// One conversion with iconv; a character (or byte sequence) that the target cannot take
// becomes "?" and the conversion goes on with the next one.
QByteArray convert(iconv_t cd, const QByteArray& in, int unitSize, const QByteArray& replacement) {
    // A failed iconv_open gives an empty result rather than an error.
    if (cd == iconv_t(-1))
        return {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char buffer[4096];
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Keeps whatever was converted before iconv stopped. After E2BIG (buffer full) the loop
        // simply runs again with a fresh buffer.
        out.append(buffer, int(dst - buffer));
        if (rc == size_t(-1) && (errno == EILSEQ || errno == EINVAL)) {
            out.append(replacement);
            // unitSize skips one whole UCS-4 character (4 bytes) or one CP950 byte (1). For
            // example, an unmappable character in encode costs one "?" for its four input bytes.
            size_t skip = std::min(size_t(unitSize), srcLeft);
            src += skip;
            srcLeft -= skip;
        } else if (rc == size_t(-1) && errno != E2BIG) {
            break;
        }
    }
    return out;
}

} // namespace

// The native uint units from toUcs4 are handed over as raw bytes, which matches UCS-4LE only on a
// little-endian host.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UCS-4LE below assumes a little-endian host");

Cp950Encoder::Cp950Encoder() : m_converter(iconv_open("CP950", "UCS-4LE")) {}

Cp950Encoder::~Cp950Encoder() {
    if (iconv_t(m_converter) != iconv_t(-1))
        iconv_close(iconv_t(m_converter));
}

QByteArray Cp950Encoder::encode(const QString& text) {
    // UCS-4 input so that a character outside the basic plane is skipped whole.
    QList<uint> units = text.toUcs4();
    QByteArray in(reinterpret_cast<const char*>(units.constData()), units.size() * 4);
    return convert(iconv_t(m_converter), in, 4, "?");
}

QString fromCp950(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP950");
    const QByteArray utf8 = convert(cd, bytes, 1, "?");
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return QString::fromUtf8(utf8);
}

#endif

QByteArray toCp950(const QString& text) {
    return Cp950Encoder().encode(text);
}
