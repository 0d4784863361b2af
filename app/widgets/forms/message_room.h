#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class RoomLayout;

// The room under a field where its message shows: its error, else its hint, with a counter at
// the right. The room keeps its height whether a message shows or not, so the fields and buttons
// that follow stay where they are, under the pointer, while messages come and go. It holds one
// line at the least, room for each text the field can be told (its rule's words) at its width,
// and the tallest it has been at that width: a longer message leaves its room when it goes.
class MessageRoom : public QWidget {
  Q_OBJECT
public:
  explicit MessageRoom(QWidget* parent = nullptr);

  // Gives `message` (a label that shows its words and hides without them) a room of its own in
  // its parent, and returns the room, to be laid out where the message would stand.
  static MessageRoom* around(QLabel* message);

  // Adds a label to the line, after the others; the first one's font measures the room.
  void add(QLabel* label, int stretch = 1, Qt::Alignment alignment = {});
  // Holds at least this many lines (one unless told; none: only what shows and has shown).
  void setLeastLines(int lines);
  // The texts, translated, that may be shown here; asked again each time the room is measured.
  void setRoomFor(std::function<QStringList()> texts);
  // Measures the room again: what it may be told changed (a rule, the language).
  void remeasure();

private:
  RoomLayout* _layout;
};
