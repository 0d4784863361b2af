#pragma once
#include <QSet>
#include <QString>
#include <QWidget>

class EmptyState;
class PageHead;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SearchField;
class WideWatch;
struct ManualSection;

// The built-in user manual: the sections meant for the signed-in role (or all of them), filtered
// by a search, in the app's language. Wide windows show a list of sections beside the chosen
// one; narrow windows one card per section that opens in place. A language switch redraws it
// with the same search, role chip, selection and open cards.
class ManualScreen : public QWidget {
  Q_OBJECT
public:
  explicit ManualScreen(QWidget* parent = nullptr);

  // The sections that pass the filters now.
  QList<const ManualSection*> sections() const;
  // The id of the section the wide layout shows; empty when none.
  QString shownId() const { return _shownId; }
  QString selectedId() const { return _selectedId; }
  bool forMyRole() const { return _forMyRole; }
  SearchField* searchField() const { return _search; }
  QPushButton* roleChip() const { return _roleChip; }
  // The picture of a section's icon key; a key it does not know gives the plain document.
  static QString iconFor(const QString& key);

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void arrange(bool wide);
  void redraw();
  void drawDesktop(const QList<const ManualSection*>& list);
  void drawPhone(const QList<const ManualSection*>& list);
  QWidget* content(const ManualSection& s) const;
  QWidget* phoneTile(const ManualSection& s);
  QString subtitle() const;

  QString _query;
  bool _forMyRole = true;
  QString _selectedId;
  QString _shownId;
  QSet<QString> _open;
  bool _wide = false;

  QFrame* _bar;
  QLabel* _barTitle;
  PageHead* _head;
  QWidget* _filters;
  SearchField* _search;
  QPushButton* _roleChip;
  EmptyState* _nothing;
  // Wide layout.
  QWidget* _wideBody;
  QVBoxLayout* _wideLayout;
  QWidget* _panes;
  QVBoxLayout* _listLayout;
  QScrollArea* _detailScroll;
  QVBoxLayout* _detailLayout;
  // Narrow layout.
  QScrollArea* _narrowScroll;
  QVBoxLayout* _narrowLayout;
  QLabel* _narrowSubtitle;
  QWidget* _cards;
  QVBoxLayout* _cardsLayout;
  WideWatch* _watch;
};
