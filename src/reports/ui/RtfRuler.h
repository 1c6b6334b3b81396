#pragma once

#include <QWidget>

namespace qel {

// The ruler above the rich-text editor: a scale and three marks for the current paragraph:
// the first line's indent and the left indent (below the scale, left) and the right indent
// (right). Dragging a mark and releasing it reports the new indents; everything is in the
// editor's pixels, measured from the text's left and right edges.
class RtfRuler : public QWidget {
    Q_OBJECT
public:
    struct Indents {
        qreal left = 0;       // all lines
        qreal firstLine = 0;  // the first line, relative to `left`
        qreal right = 0;
        bool operator==(const Indents&) const = default;
    };

    explicit RtfRuler(QWidget* parent = nullptr);

    // Places the marks for the paragraph (the editor's selection moved).
    void setIndents(const Indents& indents);
    const Indents& indents() const { return m_indents; }

    // Where a mark stands (its centre, in ruler pixels), for the editor's tests.
    enum class Mark { None, FirstLine, Left, Right };
    int markPosition(Mark mark) const;

    // Dragging by code, as the mouse does: press on a mark, move, release.
    void pressAt(int x);
    void moveTo(int x);
    void releaseAt(int x);

    QSize sizeHint() const override;

signals:
    // The user released a mark: the paragraph takes these indents.
    void indentsChanged(const qel::RtfRuler::Indents& indents);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Mark markAt(int x, int y) const;
    void startDrag(Mark mark, int x);
    Indents indentsWithDrag() const;

    Indents m_indents;
    Mark m_dragging = Mark::None;
    int m_dragX = 0;     // the mark's centre while dragging
    int m_dragOffset = 0;  // where on the mark it was taken
};

} // namespace qel
