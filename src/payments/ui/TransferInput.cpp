/*
 * Filters each character the user types or pastes by the field's kind (Text, Upper, Digits, Iban
 * or Bic), upper-cases where the kind asks for it, moves the cursor to match, and rejects any
 * result longer than the field's places.
 */
#include "payments/ui/TransferInput.h"

namespace qel {

TransferInput::TransferInput(Kind kind, int places, QObject* parent) : QValidator(parent), m_kind(kind), m_places(places) {}

QValidator::State TransferInput::validate(QString& input, int& pos) const
{
    QString text;
    int cursor = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        bool keep = true;
        switch (m_kind) {
        case Kind::Text:
        case Kind::Upper:
            break;
        case Kind::Digits:
            keep = c.isDigit() && c.unicode() < 128;
            break;
        case Kind::Iban:
        case Kind::Bic:
            keep = c.unicode() < 128 && c.isLetterOrNumber();
            break;
        }
        // A capital may be longer than its letter (ß gives SS): the cursor stays behind it.
        const QString kept = !keep ? QString() : m_kind == Kind::Text || m_kind == Kind::Digits ? QString(c) : QString(c).toUpper();
        text += kept;
        // Only characters before the cursor shift it: each dropped one moves it back by one. With
        // "DE 12" typed into an Iban field and the cursor at 5, the blank is dropped, giving
        // "DE12" with the cursor at 4.
        if (i < pos)
            cursor += int(kept.size()) - 1;
    }
    // The whole edit is refused while the text is left unchanged; zero places means no limit.
    if (m_places > 0 && text.size() > m_places)
        return Invalid;
    input = text;
    pos = std::clamp(cursor, 0, int(text.size()));
    return Acceptable;
}

} // namespace qel
