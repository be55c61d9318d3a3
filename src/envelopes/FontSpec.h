#pragma once

#include <QString>

namespace rolvek {

// A font as the envelope and label windows keep it.
struct FontSpec
{
    QString Name;
    float Size = 0;
    bool Italic = false;
    bool Bold = false;
    bool Underline = false;
    bool Strikethrough = false;
    short Spare = 0;
};

// The return-address and addressee fonts a window prints with.
struct AddressFonts
{
    FontSpec RAddrFont;
    FontSpec AddrFont;
};

} // namespace rolvek
