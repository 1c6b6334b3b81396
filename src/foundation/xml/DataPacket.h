#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QByteArray>
#include <QString>

namespace qel {

// Tables as XML data packets, UTF-8:
//
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS>
//         <FIELD attrname="NAME" fieldtype="string" WIDTH="40"/> ...
//       </FIELDS>
//       <PARAMS/>
//     </METADATA>
//     <ROWDATA>
//       <ROW NAME="Müller" .../> ...
//     </ROWDATA>
//   </DATAPACKET>
//
// Field types (FIELD fieldtype, further attributes) and how values are written:
//   Int          "i2" (precision 1-4), "i4" (5-9), "i8" (otherwise)   decimal: -12
//   Money        "fixed", WIDTH = precision (18 when unknown), DECIMALS = scale
//                                                                   point, up to 4 decimals: -12.3456
//   Double       "r8"                                               shortest exact text: 0.1, 1e-07
//   Bool         "boolean"                                          TRUE / FALSE
//   Text         "string", WIDTH = characters                       the text
//   Text blob    "bin.hex", SUBTYPE="Text"                          base64 of its UTF-8 bytes
//   Bytes        "bytes", WIDTH = bytes                             base64
//   Binary blob  "bin.hex", SUBTYPE="Binary"                        base64
//   Date         "date"                                             YYYYMMDD: 20240131
//   Time         "time"                                             HH:MM:SSmmm: 23:59:58123
//   DateTime     "dateTime"                                         YYYYMMDDTHH:MM:SSmmm
// A NULL value has no attribute in its ROW; an empty text has an empty one. FIELD also
// carries required="true" and readonly="true" when set. A field name that is not a plain
// XML name (or repeats an earlier one) is written as attrname in a safe form with the name
// itself in fieldname.
//
// The reader takes what the writer writes: attributes in any order, unknown attributes of
// fields and unknown elements ignored, a missing ROW attribute read as NULL; the numbers also
// with a decimal comma. Anything else (not a data packet, unknown field type, unreadable
// value, rows before the fields or with a value for no field, a field named twice) is a
// qel::Error naming the place: every row read has exactly one value per field.
QByteArray writeDataPacket(const RecordData& data);
RecordData readDataPacket(const QByteArray& xml);

// Text fields holding a character XML 1.0 cannot carry (a vertical tab, as a word processor's
// line break pasted into a text) become text blobs: their values are written as base64 and
// read back as the same text. For the program's own files: a packet for another installation
// keeps its field types, and such a value is refused there.
void carryControlCharacters(RecordData& data);

// To and from a file. Saving replaces an existing file only once the new one is complete.
void saveDataPacket(const RecordData& data, const QString& path);
RecordData loadDataPacket(const QString& path);

} // namespace qel
