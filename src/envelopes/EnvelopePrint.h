#pragma once

#include "envelopes/BarCode.h"
#include "envelopes/FontSpec.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace rolvek {

class Recordset;

// How the printer takes envelopes: the addressing window's optPrinter buttons.
enum class EnvelopeFeed { Center = 0, Tray = 1, Right = 2 };

// The shift of every line and column for an envelope of that height and width (inches) in that feed:
// the stored positions serve a centre-fed envelope as they are.
FeedOffsets feedOffsets(EnvelopeFeed feed, double height, double width);

// The size and print positions of an Envelopes row, in inches and tenths of an inch.
struct EnvelopeSize
{
    QString name;
    double height = 0;
    double width = 0;
    float returnRow = 0;
    float returnColumn = 0;
    float addressRow = 0;
    float addressColumn = 0;
    CodePositions codes;
};
// The row the recordset stands on; nothing when its size or a text position is Null.
std::optional<EnvelopeSize> envelopeSizeOf(const Recordset& row);

// What one envelope carries.
struct EnvelopeContent
{
    QStringList returnLines; // four lines
    QString message;         // printed under the return address when not empty
    AddressLines addressLines;
    FontSpec returnFont;
    FontSpec addressFont;
};

// Draws the envelope on the printer's landscape page: return address, message, addressee lines, and the
// FIM and bars of the addressee's code (as its UseFIMCode and UseBarCode say), all shifted by the feed.
void PrintEnvelope(const EnvelopeSize& envelope, EnvelopeFeed feed, const EnvelopeContent& content,
                   const ZipBarCode& code);

// The text of the special message with that MsgID; empty for Null, "<none>" (-1) or a message not found.
QString GetSpecialMessage(const QVariant& msgId);

} // namespace rolvek
