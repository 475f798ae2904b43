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

QByteArray toCp950(const QString& text) {
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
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
QByteArray convert(const char* to, const char* from, const QByteArray& in, int unitSize,
                   const QByteArray& replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char buffer[4096];
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, int(dst - buffer));
        if (rc == size_t(-1) && (errno == EILSEQ || errno == EINVAL)) {
            out.append(replacement);
            size_t skip = std::min(size_t(unitSize), srcLeft);
            src += skip;
            srcLeft -= skip;
        } else if (rc == size_t(-1) && errno != E2BIG) {
            break;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray toCp950(const QString& text) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UCS-4LE below assumes a little-endian host");
    // UCS-4 input so that a character outside the basic plane is skipped whole.
    QList<uint> units = text.toUcs4();
    QByteArray in(reinterpret_cast<const char*>(units.constData()), units.size() * 4);
    return convert("CP950", "UCS-4LE", in, 4, "?");
}

QString fromCp950(const QByteArray& bytes) {
    QByteArray utf8 = convert("UTF-8", "CP950", bytes, 1, "?");
    return QString::fromUtf8(utf8);
}

#endif
