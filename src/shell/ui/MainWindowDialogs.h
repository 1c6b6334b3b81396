#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;

namespace qel {

class TADBs;
class TfrTabG;

// "Fernwartungsmodul starten": the remote-support modules found, the proposed one selected.
class TfFWModul : public QDialog {
    Q_OBJECT
public:
    TfFWModul(const QStringList& modules, const QString& proposed, QWidget* parent = nullptr);
    QString chosen() const;
    QComboBox* modules() const { return m_modules; }

private:
    QComboBox* m_modules = nullptr;
};

// A read-only text window inside the main window, until the text editor of the SQL tools
// takes its place.
class TfTextView : public QWidget {
    Q_OBJECT
public:
    explicit TfTextView(QWidget* parent = nullptr);
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_text; }

private:
    QPlainTextEdit* m_text = nullptr;
};

// A modal grid over a result: a query result read before, or a table of the temporary
// database. Nothing in it is written back.
class TfTableView : public QDialog {
    Q_OBJECT
public:
    explicit TfTableView(const QString& title, QWidget* parent = nullptr);
    ~TfTableView() override;

    void showData(RecordData data);
    void showTempTable(TADBs& adbs, const QString& table, const QString& user);
    TfrTabG* frame() const { return m_frame; }

private:
    TfrTabG* m_frame = nullptr;
};

} // namespace qel
