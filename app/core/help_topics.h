#pragma once
#include <QList>
#include <QString>

// One quick answer of the support page, in both languages. The texts switch with the language
// flag itself rather than through the dictionary, so they are kept here whole.
struct HelpTopic {
  QString question;
  QString questionUr;
  QString answer;
  QString answerUr;
};

// The quick answers in the order the support page shows them.
const QList<HelpTopic>& helpTopics();
