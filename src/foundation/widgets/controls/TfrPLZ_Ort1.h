#pragma once

#include "foundation/data/MainDataModule.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;

namespace qel {

class FormBinding;
class TStorage;

// The postal-code and place frame: "PLZ:" with PLZBox and "Ort:" with OrtBox, editable boxes
// bound to the host's PLZ and ORT fields (or others: RPLZ/RORT, FPLZ/FORT). The list of PLZBox
// shows "PLZ, ORT" ordered by postal code, that of OrtBox "ORT, PLZ" ordered by place (20
// entries visible, 300 pixels wide). Choosing a postal code writes it and its place into the
// two fields; choosing a place writes it and its postal code. A postal code typed that is in
// the list is chosen: its place follows, and where several places share the code the place
// list opens on the first of them. A text typed that is in no list is kept as typed.
class TfrPLZ_Ort1 : public QWidget {
    Q_OBJECT
public:
    explicit TfrPLZ_Ort1(QWidget* parent = nullptr);
    ~TfrPLZ_Ort1() override;

    // The place list (the data module's CDOrte()).
    void setPlaces(const QList<OrtRow>& places);
    // Loads the data module's place list when it is empty, then takes it.
    void setPlaces(TDM& dm, const TStorage& vars);

    // Binds both boxes; one line in the host form.
    void bind(FormBinding& binding, const QString& plzField = QStringLiteral("PLZ"),
              const QString& ortField = QStringLiteral("ORT"));

    QComboBox* PLZBox() const { return m_plzBox; }
    QComboBox* OrtBox() const { return m_ortBox; }

public slots:
    // The user chose entry `index` of PLZBox's / OrtBox's list.
    void choosePlz(int index);
    void chooseOrt(int index);

private:
    void choose(const OrtRow& row);
    void plzTyped(const QString& text);

    QComboBox* m_plzBox;
    QComboBox* m_ortBox;
    QList<OrtRow> m_byPlz;
    QList<OrtRow> m_byOrt;
    FormBinding* m_binding = nullptr;
    QString m_plzField;
    QString m_ortField;
};

} // namespace qel
