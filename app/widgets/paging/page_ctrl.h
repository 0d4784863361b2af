#pragma once
#include <QObject>
#include <QString>

// Current page, page size and total rows of a paged list, with the page arithmetic.
// Invariant after every call: 0 <= page() <= pageCount() - 1. Emits changed() when the page
// or the size moves through go()/setSize()/reset(); setTotal() never emits.
class PageCtrl : public QObject {
  Q_OBJECT
public:
  explicit PageCtrl(int size, QObject* parent = nullptr);

  int page() const { return _page; }
  int size() const { return _size; }
  qint64 total() const { return _total; }
  int pageCount() const;

  qint64 first() const;
  qint64 last() const;
  bool hasNext() const { return _page < pageCount() - 1; }
  // "51-100 of 1,234", through the language.
  QString rangeText() const;

  void go(int page);
  void next() { go(_page + 1); }
  void prev() { go(_page - 1); }
  void firstPage() { go(0); }
  void lastPage() { go(pageCount() - 1); }
  void setSize(int size);
  // Returns true when the page had to move back because it now lies past the end.
  bool setTotal(qint64 total);
  void reset();

  // Thousands grouped with ",", as every count on screen.
  static QString number(qint64 n);

signals:
  void changed();

private:
  int _page = 0;
  int _size = 1;
  qint64 _total = 0;
};
