#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace qel {

class FormBinding;

// The button bar of the forms: OK (default button), Cancel and a third button "Additional",
// hidden unless the host shows it with a caption of its own ("Stammblatt", "Drucken", ...).
// OK and Cancel end the window that holds the bar: a dialog with Accepted or Rejected, any
// other window (an MDI child included) is closed. A handler set by the host runs first and
// may keep the window open by returning false. attach() makes OK post the form's binding
// (a failed post keeps the window open with its message) and Cancel cancel it.
// Layout: without the third button Cancel ends 10 pixels left of the middle and OK begins
// 10 pixels right of it; with it Cancel is centred, the third button ends 10 pixels left of
// Cancel and OK begins 10 pixels right of Cancel.
class TfrmOkCancel : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<bool()>;

    explicit TfrmOkCancel(QWidget* parent = nullptr);

    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }
    QPushButton* AdditionalBtn() const { return m_additional; }

    // Shows the third button with the caption; an empty caption hides it.
    void showAdditional(const QString& caption);

    // The host's own steps; returning false keeps the window open. Replaces attach()'s.
    void setOkHandler(Handler handler) { m_onOk = std::move(handler); }
    void setCancelHandler(Handler handler) { m_onCancel = std::move(handler); }
    // OK: binding.post(), Cancel: binding.cancel().
    void attach(FormBinding& binding);

    // The result of the last OK or Cancel that ended the window: true for OK.
    bool accepted() const { return m_accepted; }

public slots:
    void ok();
    void cancel();
    void additional();

signals:
    // Emitted after the handler agreed, before the window ends.
    void okClicked();
    void cancelClicked();
    void additionalClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;

private:
    void finish(bool accepted);
    void placeButtons();

    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_additional;
    Handler m_onOk;
    Handler m_onCancel;
    bool m_accepted = false;
};

} // namespace qel
