#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace rolvek {

// A label printer's template: the label's size and the objects printed on it, lengths in inches from the
// label's top left corner. Read from a small text file, one object a line:
//
//   # a comment
//   label width=4 height=2
//   text txtMLine1 x=0.9 y=0.6 font="Arial" size=10 bold italic
//   barcode x=0.9 y=1.62
//
// A text object's place is the top of its line of text; a bar code's the top of its bars. Text objects are
// numbered by name, bar codes in the order they stand, from 0.
struct LabelTemplate
{
    struct Text
    {
        QString name;
        double x = 0;
        double y = 0;
        QString font = "Arial";
        double size = 10;
        bool bold = false;
        bool italic = false;
    };
    struct Barcode
    {
        double x = 0;
        double y = 0;
    };

    double width = 0;
    double height = 0;
    QList<Text> texts;
    QList<Barcode> barcodes;

    // The template in a file; nothing when the file is missing or not a template, with the reason.
    static std::optional<LabelTemplate> read(const QString& path, QString* why = nullptr);
    static std::optional<LabelTemplate> parse(const QString& text, QString* why = nullptr);
};

} // namespace rolvek
