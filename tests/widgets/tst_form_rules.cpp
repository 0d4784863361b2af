/*
 * Checks the form validators against tables of typed text, without opening a window. A slot ending
 * in _data fills a table, and Qt Test runs the slot of the same name without that suffix once per
 * row. Where a check returns a message, an empty string means the text is accepted, so a row pins
 * both the verdict and the exact words. The tables cover rule functions called through a pointer,
 * fields described by FieldSpec, and NumberRule::judge, which also depends on whether typing has
 * ended.
 */
#include <QTest>

#include "widgets/forms/form_rules.h"

using RuleFn = QString (*)(const QString&);
// Table columns go through Qt's meta-type system, so the function pointer and the struct must be
// declared to it before addColumn can use them.
Q_DECLARE_METATYPE(RuleFn)
Q_DECLARE_METATYPE(FieldSpec)

class TstFormRules : public QObject {
  Q_OBJECT
private slots:
  void rules_data() {
    QTest::addColumn<RuleFn>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const RuleFn email = emailRule, password = passwordRule, phone = phoneRule, person = personNameRule,
                 shop = shopNameRule;
    const QString validEmail = QStringLiteral("Enter a valid email");
    QTest::newRow("email absent") << email << QString() << "Enter your email";
    QTest::newRow("email spaces") << email << "   " << "Enter your email";
    QTest::newRow("email no dot after at") << email << "ali@shop" << validEmail;
    QTest::newRow("email two at-signs") << email << "ali@x@y.pk" << validEmail;
    QTest::newRow("email space inside") << email << "ali khan@shop.pk" << validEmail;
    QTest::newRow("email shortest") << email << "a@b.c" << "";
    QTest::newRow("email outer spaces") << email << "  ali@shop.pk \t" << "";
    QTest::newRow("email dot before at only") << email << "a.b@c" << validEmail;

    // A missing password counts as length 0 and gets the length message. Both ends of the range
    // are included: 6 and 100 pass, 5 and 101 fail.
    QTest::newRow("password absent") << password << QString() << "At least 6 characters";
    QTest::newRow("password 5") << password << QString(5, 'x') << "At least 6 characters";
    QTest::newRow("password 6") << password << QString(6, 'x') << "";
    QTest::newRow("password 100") << password << QString(100, 'x') << "";
    QTest::newRow("password 101") << password << QString(101, 'x') << "At most 100 characters";
    // Spaces count here, so unlike the email a password must not be trimmed before it is measured.
    QTest::newRow("password six spaces") << password << "      " << "";
    // An emoji is two UTF-16 code units, so three of them make six.
    QTest::newRow("password code units") << password << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << "";

    const QString realPhone = QStringLiteral("Enter a real phone number, like 0300 1234567");
    QTest::newRow("phone empty") << phone << "  " << "Enter the shop phone number";
    // Digits are counted, from 7 to 15 inclusive, not characters: "+92 300-123 4567" below has 16
    // characters but 12 digits and passes.
    QTest::newRow("phone 6 digits") << phone << "123456" << realPhone;
    QTest::newRow("phone 7 digits") << phone << "1234567" << "";
    QTest::newRow("phone 15 digits") << phone << QString(15, '9') << "";
    QTest::newRow("phone 16 digits") << phone << QString(16, '9') << realPhone;
    QTest::newRow("phone written out") << phone << "+92 300-123 4567" << "";
    // Characters are judged before the count: 11 digits would be enough, yet the parentheses
    // decide the message. "+--+" below passes that step and fails with no digits.
    QTest::newRow("phone parentheses") << phone << "(0300) 1234567" << "Enter a valid phone number";
    QTest::newRow("phone letters") << phone << "0300 CALL ME" << "Enter a valid phone number";
    QTest::newRow("phone only signs") << phone << "+--+" << realPhone;
    QTest::newRow("phone Urdu digits") << phone << QString::fromUtf8("\xDB\xB0\xDB\xB3\xDB\xB0\xDB\xB0\xDB\xB1\xDB\xB2\xDB\xB3")
                                       << "Enter a valid phone number";

    const QString personLen = QStringLiteral("Name must be 2 to 50 letters");
    QTest::newRow("person one letter") << person << " A " << personLen;
    // The raw text has 3 + 48 + 1 = 52 characters, over the limit, but runs of spaces are squeezed
    // first and leave the 5 of "Ali K".
    QTest::newRow("person inner spaces squeezed") << person << "Ali" + QString(48, ' ') + "K" << "";
    QTest::newRow("person 50") << person << QString(50, 'a') << "";
    // This text breaks two rules, with 51 characters and a digit. The length message must win, so
    // length is tested first.
    QTest::newRow("person 51 before characters") << person << QString(50, 'a') + "1" << personLen;
    QTest::newRow("person Urdu script") << person << QString::fromUtf8("\xD8\xB9\xD9\x84\xDB\x8C \xD8\xAE\xD8\xA7\xD9\x86")
                                        << "";
    // Harakat are combining marks, not letters, so a check that accepts letters alone would refuse
    // this name.
    QTest::newRow("person Urdu with harakat") << person << QString::fromUtf8("\xD9\x85\xD9\x8F\xD8\xAD\xD9\x8E\xD9\x85\xD9\x8E\xD9\x91\xD8\xAF") << "";
    QTest::newRow("person punctuation") << person << "M. D'Souza-Khan" << "";
    QTest::newRow("person digit") << person << "Ali 2" << "Use letters only";
    QTest::newRow("person no letter") << person << ". -" << "Use letters only";

    const QString shopChars = QStringLiteral("Use letters, numbers and . , & ' - ( ) / # only");
    QTest::newRow("shop one char") << shop << "A" << "Name must be 2 to 50 characters";
    // Digits are permitted in a shop name but cannot make one without a letter.
    QTest::newRow("shop digits only") << shop << "1234" << shopChars;
    QTest::newRow("shop all signs") << shop << "Al-Shifa (Pvt) #2, Block 6/B & Co." << "";
    QTest::newRow("shop underscore") << shop << "Shifa_Medical" << shopChars;
    QTest::newRow("shop Urdu") << shop << QString::fromUtf8("\xD8\xB4\xD9\x81\xD8\xA7 \xDB\xB1\xDB\xB2") << "";
    QTest::newRow("shop 51") << shop << QString(51, 'b') << "Name must be 2 to 50 characters";
  }
  void rules() {
    QFETCH(RuleFn, rule);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(rule(text), message);
  }

  // phoneLooksReal is stricter than phoneRule, which accepts 1234567. The rows want a start of 0
  // or 92, accept 10 to 12 digits but not 9 or 14, and allow a digit six times in a row but not
  // seven.
  void phoneLooksReal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("real");
    QTest::newRow("spaced mobile") << "0300 1234567" << true;
    QTest::newRow("dashed mobile") << "0300-1234567" << true;
    QTest::newRow("country code") << "923001234567" << true;
    QTest::newRow("plus country code") << "+92 300 1234567" << true;
    QTest::newRow("ten digits") << "0421234567" << true;
    QTest::newRow("six equal in a row") << "0300 1111112" << true;
    QTest::newRow("seven equal in a row") << "0300 1111111" << false;
    QTest::newRow("all digits equal") << "00000000000" << false;
    QTest::newRow("nine digits") << "030012345" << false;
    QTest::newRow("fourteen digits") << "03001234567891" << false;
    QTest::newRow("another first digit") << "3001234567" << false;
    QTest::newRow("9 without 2") << "9300123456" << false;
    QTest::newRow("blank") << "" << false;
  }
  void phoneLooksReal() {
    QFETCH(QString, text);
    QFETCH(bool, real);
    // The :: is needed because this slot has the same name and hides the free function; without it
    // the call would not compile.
    QCOMPARE(::phoneLooksReal(text), real);
  }

  void recordFieldCheck_data() {
    QTest::addColumn<FieldSpec>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const FieldSpec name{"name", "Name", "person", true};
    const FieldSpec phone{"phone", "Phone (0300-1234567)", "phone", true, FieldSpec::Phone, 20, 1, true};
    const FieldSpec optionalPhone{"phone", "Phone", "phone", false, FieldSpec::Phone, 20, 1, true};
    const FieldSpec money{"opening_balance", "Old udhaar (opening balance)", "wallet", false, FieldSpec::Text, 14, 1,
                          false, true};
    const FieldSpec email{"email", "Email", "at_sign", false, FieldSpec::Email};
    QTest::newRow("required blank") << name << "   " << "Enter the name";
    QTest::newRow("required given") << name << " Bilal " << "";
    // The message is built from the field's label, starting in lower case, so the example number
    // in the label reaches the person too.
    QTest::newRow("phone blank names its example") << phone << "" << "Enter the phone (0300-1234567)";
    // Eleven digits are enough by count, but seven equal ones in a row fail, so this field is held
    // to the stricter phone test.
    QTest::newRow("phone not real") << phone << "0300 1111111" << "Enter a real phone number, like 0300 1234567";
    QTest::newRow("optional phone blank") << optionalPhone << "" << "";
    QTest::newRow("money blank") << money << "" << "";
    QTest::newRow("money negative") << money << "-500" << "";
    QTest::newRow("money two points") << money << "1.2.3" << "Enter an amount";
    QTest::newRow("money minus alone") << money << "-" << "Enter an amount";
    QTest::newRow("money point alone") << money << "." << "Enter an amount";
    QTest::newRow("email unchecked") << email << "not an email" << "";
  }
  void recordFieldCheck() {
    QFETCH(FieldSpec, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(FieldSpec::_check(field, text), message);
  }

  // A number rule judges the text as typed, in the service's words unless a field has its own.
  void numberRule_data() {
    // The kind is a key that numberRule() turns into a rule. The final flag is false while the
    // person types and true on saving.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("words");
    QTest::newRow("above the limit") << "cost" << "99999999999" << false << "Cost cannot be more than 1,000,000,000";
    QTest::newRow("the limit") << "cost" << "1000000000" << true << "";
    QTest::newRow("minus") << "cost" << "-5" << false << "Cost cannot be negative";
    // A lone minus is refused at once because no digits after it could make a cost valid. A lone
    // point may still become .5, so it passes until final is true.
    QTest::newRow("minus being typed") << "cost" << "-" << false << "Cost cannot be negative";
    QTest::newRow("point being typed") << "cost" << "." << false << "";
    QTest::newRow("point on saving") << "cost" << "." << true << "Enter a number, like 35.50";
    QTest::newRow("two points") << "cost" << "1.2.3" << false << "Enter a number, like 35.50";
    QTest::newRow("separators") << "cost" << "1,000" << false << "Enter a number, like 35.50";
    QTest::newRow("exponent") << "cost" << "1e5" << false << "Enter a number, like 35.50";
    QTest::newRow("blank") << "cost" << "" << true << "";
    QTest::newRow("signed below the limit") << "opening" << "-1000000001" << false
                                            << "Opening balance cannot be less than -1,000,000,000";
    QTest::newRow("signed minus") << "opening" << "-250.5" << true << "";
    QTest::newRow("amount blank") << "amount" << "" << true << "Enter an amount";
    QTest::newRow("amount zero") << "amount" << "0" << true << "Enter an amount";
    QTest::newRow("amount letters") << "amount" << "-5a0b" << true << "Enter an amount";
    QTest::newRow("amount too large") << "amount" << "99999999999" << true << "The amount is too large";
    QTest::newRow("whole unit") << "tablets" << "0.5" << false << "Enter a whole number";
    // Half a strip of 10 is 5 whole tablets and passes; 0.15 in the next row gives 0.15 x 10 = 1.5
    // tablets and is refused.
    QTest::newRow("half a strip") << "strips" << "0.5" << false << "";
    QTest::newRow("a split tablet") << "strips" << "0.15" << false << "Tablet cannot be split: 0.15 Strip is 1.5 Tablet";
    QTest::newRow("strips above the units' limit") << "strips" << "100000001" << false
                                                   << "Quantity cannot be more than 100,000,000";
  }
  // Builds the rule for the row's kind and lets it judge the text. The rule named Cost stays in
  // place when no key matches, so a misspelt kind would be judged as a cost.
  void numberRule() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, final);
    NumberRule rule;
    rule.name = QStringLiteral("Cost");
    // The field is given nothing but its name, so the signed range and the words "Opening balance"
    // come from that name and FieldSpec's defaults.
    if (kind == QLatin1String("opening")) rule = FieldSpec{QStringLiteral("opening_balance")}.numberRule();
    if (kind == QLatin1String("amount")) rule = NumberRule::amount();
    // The first argument is how many base units one entered unit holds: 1 for a tablet, 10 for a
    // strip.
    if (kind == QLatin1String("tablets")) rule = NumberRule::stockCount(1, QStringLiteral("Tablet"), QStringLiteral("Tablet"));
    if (kind == QLatin1String("strips")) rule = NumberRule::stockCount(10, QStringLiteral("Strip"), QStringLiteral("Tablet"));
    QTEST(rule.judge(text, final), "words");
  }
};

// No application object is created, which is enough for functions on strings; a test that shows
// widgets could not run under this main.
QTEST_APPLESS_MAIN(TstFormRules)
#include "tst_form_rules.moc"
