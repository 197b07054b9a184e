#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;

namespace tamisko {

// "Αναζήτηση:" above the movement grid: a field for the query, with the last queries in
// its drop-down, and a one-line hint beside it while the query cannot be read. Esc clears
// the field and closes the bar.
class FindBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHistoryLength = 10;

    explicit FindBar(QWidget* parent = nullptr);

    QLabel* const lblFind;
    QComboBox* const edFind;
    QLabel* const lblHint;

    QString text() const;
    void setText(const QString& text);
    // Shows the bar with the focus in its field.
    void open();
    // Esc: the field cleared (which is told as an edit) and the bar hidden.
    void close();

    // A hint shows the field in the error colour; an empty one shows it as usual.
    void showHint(const QString& hint);
    bool showsError() const { return !hint_.isEmpty(); }

    // The drop-down's queries, the latest first.
    QStringList history() const { return history_; }
    void setHistory(const QStringList& queries);
    // Puts a query at the top of the drop-down, once, keeping the last ten.
    void remember(const QString& query);

signals:
    void queryEdited(const QString& text);
    // The user confirmed the query with Enter.
    void queryConfirmed(const QString& text);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDropDown();

    QStringList history_;
    QString hint_;
};

} // namespace tamisko
