/*
 * Declares one factory per editor kind, each returning an owned FieldLink tied to the named field;
 * FormBinding's bind overloads call them. The factories that take a FieldDef read the field's
 * type, size, scale or precision to set up the editor.
 */
#pragma once

// The links FormBinding makes for Qt's own editors (not for use outside the binding).

#include "foundation/forms/FormBinding.h"

#include <QStringList>

class QButtonGroup;

namespace qel {

std::unique_ptr<FieldLink> makeLineEditLink(QLineEdit* edit, const QString& field, const FieldDef& def);
std::unique_ptr<FieldLink> makePlainTextLink(QPlainTextEdit* edit, const QString& field);
std::unique_ptr<FieldLink> makeDateLink(DateEdit* edit, const QString& field);
std::unique_ptr<FieldLink> makeSpinLink(QSpinBox* edit, const QString& field);
std::unique_ptr<FieldLink> makeDoubleSpinLink(QDoubleSpinBox* edit, const QString& field, const FieldDef& def);
std::unique_ptr<FieldLink> makeMoneyLink(MoneyEdit* edit, const QString& field, const FieldDef& def);
std::unique_ptr<FieldLink> makeCheckLink(QCheckBox* box, const QString& field, const FieldDef& def);
std::unique_ptr<FieldLink> makeComboLink(QComboBox* box, const QString& field, ComboStores stores);
std::unique_ptr<FieldLink> makeLookupLink(TNSQLComboBox* box, const QString& field);
std::unique_ptr<FieldLink> makeButtonGroupLink(QButtonGroup* group, const QString& field, const QStringList& values);
std::unique_ptr<FieldLink> makeLabelLink(QLabel* label, const QString& field);

} // namespace qel
