#pragma once

#include "foundation/forms/FormBinding.h"

class QComboBox;

namespace qel {

// A link for an editable combo box whose list entries are not the field's text (the place
// and bank frames: the list shows "12345, Ort", the field holds "12345"). Shows the field's
// text in the edit; typed text is written as typed; choosing an entry is left to the owner
// (connect the box's activated signal), which writes the fields and then calls refresh().
class LookupBoxLink : public FieldLink {
    Q_OBJECT
public:
    LookupBoxLink(QComboBox* box, const QString& field);

    QComboBox* box() const;
    void show(const Value& value) override;
    void setEditable(bool editable) override;
};

} // namespace qel
