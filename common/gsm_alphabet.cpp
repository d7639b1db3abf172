#include "gsm_alphabet.h"

#include "ansi_text_file.h"

#include <array>

namespace tplus {

namespace {

constexpr char kEscape = 0x1B;

// The default alphabet by septet; 0x1B is the escape to the extension table.
// Windows-1252 has none of its Greek letters, so Ctrl-Z (0x1A) never results.
constexpr std::array<char16_t, 128> kDefault = {
    u'@', u'£', u'$', u'¥', u'è', u'é', u'ù', u'ì', u'ò', u'Ç',  u'\n', u'Ø', u'ø',   u'\r', u'Å',
    u'å', u'Δ', u'_', u'Φ', u'Γ', u'Λ', u'Ω', u'Π', u'Ψ', u'Σ',  u'Θ',  u'Ξ', 0xFFFF, u'Æ',  u'æ',
    u'ß', u'É', u' ', u'!', u'"', u'#', u'¤', u'%', u'&', u'\'', u'(',  u')', u'*',   u'+',  u',',
    u'-', u'.', u'/', u'0', u'1', u'2', u'3', u'4', u'5', u'6',  u'7',  u'8', u'9',   u':',  u';',
    u'<', u'=', u'>', u'?', u'¡', u'A', u'B', u'C', u'D', u'E',  u'F',  u'G', u'H',   u'I',  u'J',
    u'K', u'L', u'M', u'N', u'O', u'P', u'Q', u'R', u'S', u'T',  u'U',  u'V', u'W',   u'X',  u'Y',
    u'Z', u'Ä', u'Ö', u'Ñ', u'Ü', u'§', u'¿', u'a', u'b', u'c',  u'd',  u'e', u'f',   u'g',  u'h',
    u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'p', u'q', u'r',  u's',  u't', u'u',   u'v',  u'w',
    u'x', u'y', u'z', u'ä', u'ö', u'ñ', u'ü', u'à'};

struct Extension {
    char16_t character;
    char code;
};
constexpr std::array<Extension, 10> kExtension = {{{u'\f', 0x0A},
                                                   {u'^', 0x14},
                                                   {u'{', 0x28},
                                                   {u'}', 0x29},
                                                   {u'\\', 0x2F},
                                                   {u'[', 0x3C},
                                                   {u'~', 0x3D},
                                                   {u']', 0x3E},
                                                   {u'|', 0x40},
                                                   {u'€', 0x65}}};

int defaultSeptet(char16_t c) {
    for (size_t i = 0; i < kDefault.size(); ++i)
        if (kDefault[i] == c)
            return static_cast<int>(i);
    return -1;
}

int extensionCode(char16_t c) {
    for (const Extension& e : kExtension)
        if (e.character == c)
            return e.code;
    return -1;
}

QString describe(QChar c) {
    const QString code = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    if (c.isPrint())
        return QStringLiteral("\"%1\" (%2)").arg(c).arg(code);
    return code;
}

} // namespace

GsmText toGsmText(const QByteArray& ansiText) {
    GsmText result;
    const QString text = fromAnsi(ansiText);
    for (const QChar c : text) {
        if (const int septet = defaultSeptet(c.unicode()); septet >= 0) {
            result.septets.append(static_cast<char>(septet));
        } else if (const int code = extensionCode(c.unicode()); code >= 0) {
            result.septets.append(kEscape);
            result.septets.append(static_cast<char>(code));
        } else {
            return {QByteArray(),
                    QStringLiteral("The text holds %1, which the GSM alphabet cannot carry")
                        .arg(describe(c))};
        }
    }
    if (result.septets.size() > kSmsSeptets)
        return {QByteArray(), QStringLiteral("The text is %1 characters in the GSM alphabet; one "
                                             "SMS carries %2")
                                  .arg(result.septets.size())
                                  .arg(kSmsSeptets)};
    return result;
}

} // namespace tplus
