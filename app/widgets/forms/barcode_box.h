#pragma once
#include <QFrame>

class BarcodeFrame;
class QLabel;
class QLineEdit;
class ScanButton;

// A labelled barcode field: the drawing of the code above the field, following the typing, and
// a scan button. The host screen owns the field's text (read it through edit()).
class BarcodeBox : public QWidget {
  Q_OBJECT
public:
  BarcodeBox(const QString& label, QLineEdit* edit, QWidget* parent = nullptr);
  QLineEdit* edit() const { return _edit; }
  BarcodeFrame* frame() const { return _frame; }
  ScanButton* scanButton() const { return _scan; }
  // A label that names something the form lets the person change (the unit's name).
  void setLabel(const QString& label);
  QString label() const;
  // Puts a scanned code into the field, white space removed, in place of what was there.
  void setScanned(const QString& text);

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QString _labelText;
  QLabel* _label;
  QLineEdit* _edit;
  BarcodeFrame* _frame;
  ScanButton* _scan;
};

// The same framed drawing under a label, without the field.
class BarcodeView : public QWidget {
  Q_OBJECT
public:
  BarcodeView(const QString& label, const QString& code, QWidget* parent = nullptr);
  BarcodeFrame* frame() const { return _frame; }

protected:
  void changeEvent(QEvent* event) override;

private:
  QString _labelText;
  QLabel* _label;
  BarcodeFrame* _frame;
};
