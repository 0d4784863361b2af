#pragma once
#include <QWidget>

#include "core/values.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/forms/form_rules.h"

class LiveList;
class QPushButton;
class WebButton;

// The categories that group the shop's medicines, with the number of medicines in each; a user
// with the rights adds, renames, describes and deletes them in the record sheet. Categories of
// the shared list that the shop has not taken over are listed too and cannot be changed here.
class CategoriesScreen : public QWidget {
  Q_OBJECT
public:
  explicit CategoriesScreen(QWidget* parent = nullptr);

  // The two fields of a category: its name and its description.
  static const QList<FieldSpec>& fields();
  static bool mayAdd();
  static bool mayChange();
  // "1 medicine", "12 medicines".
  static QString countText(qint64 n);

  void addCategory();
  void editCategory(const Row& category);

  LiveList* list() const { return _list; }
  // The wide bar's add button and the narrow floating one; none without the right to add.
  WebButton* addButton() const { return _addWide; }
  QPushButton* floatingAdd() const { return _addNarrow; }

private:
  QWidget* row(const Row& category);
  LiveList* _list;
  WebButton* _addWide = nullptr;
  FloatingButton* _addNarrow = nullptr;
};
