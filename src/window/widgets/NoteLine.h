#pragma once

// One line over the bottom of the result memo: what the window says about the result shown, and,
// while work goes on, how far it has come, with a button that cancels it.

#include <QElapsedTimer>
#include <QFrame>
#include <QStringList>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zelvar::window {

class JobRunner;

class NoteLine : public QFrame {
  Q_OBJECT

 public:
  explicit NoteLine(QWidget* parent);

  // setNote says note about the result shown; an empty note hides the line while no work goes on.
  // The first keep characters (a verdict that leads the note) always show whole, the line taking
  // the lines they need; the rest is cut where it does not fit.
  void setNote(const QString& note, qsizetype keep = 0);
  const QString& note() const { return note_; }
  // text is what the line says now: the progress while work goes on, else the note.
  QString text() const;
  // shown is as much of text as the line shows: the whole, else a shorter form of the progress
  // that still says how to stop the work, else the note on as many lines as the line holds.
  QString shown() const;
  bool working() const { return working_; }
  // follow shows the progress of runner's work, and has the cancel button cancel it.
  void follow(JobRunner* runner);
  // setOffer shows offer, a link after the note that offers more work (checking the files a list
  // names), reachable with Tab and taken with Enter, Space or a click; an empty one hides it.
  void setOffer(const QString& offer);
  QString offer() const;
  // announce has a screen reader read the note now, as it reads a notification that appears: to
  // assistive technology the line is a notification whose name is the note, and it is shown anew.
  void announce();

 public slots:
  // setWorking shows the progress of work that has begun, in place of the note, or the note again.
  void setWorking(bool working);
  // showProgress shows that done of total bytes are done, with the speed and the time left. A
  // total of 0 is unknown (a pipe): the bar then only shows work going on; done past total (a file
  // that grows while it is read) shows all of it done.
  void showProgress(std::uint64_t done, std::uint64_t total);

 signals:
  // cancelRequested tells that the cancel button was pressed.
  void cancelRequested();
  // changed tells that what the line says, or whether it shows, changed.
  void changed();
  // offerTaken tells that the offer was taken.
  void offerTaken();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  // linesNeeded is how many lines the note takes at the line's width: at most four, unless its
  // first keep characters need more; fitHeight
  // gives the line the height of its text's lines.
  int linesNeeded() const;
  void fitHeight();

  QProgressBar* bar_ = nullptr;
  QLabel* label_ = nullptr;
  QToolButton* cancel_ = nullptr;
  QPushButton* offer_ = nullptr;
  QString note_;
  qsizetype keep_ = 0;
  QString progress_;
  QStringList shorter_;  // shorter forms of the progress, longest first
  bool working_ = false;
  QElapsedTimer clock_;
};

}  // namespace zelvar::window
