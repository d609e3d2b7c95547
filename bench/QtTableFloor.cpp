// QtTableFloor.cpp - the floor for the program's start-up: a bare QTableView over a
// QSqlQueryModel on the same catalogue query, every row fetched, shown in a window of the main
// window's size. Prints "floor: window complete" once its window is painted and its event loop
// idle, as the program prints its probe line; AppWindowBench starts it beside the program and times both.
//
//   QtTableFloor <database file>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cstdio>

namespace {

// Prints the line once the window is complete: after the viewport's first paint, the next time
// the event loop is about to wait with nothing left to do, with the rows shown.
class TPaintProbe : public QObject {
public:
  explicit TPaintProbe(int Rows) : FRows(Rows) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && !FDone) {
      FDone = true;
      auto* Dispatcher = QAbstractEventDispatcher::instance();
      FIdle = connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        disconnect(FIdle);
        std::printf("floor: window complete, %d rows\n", FRows);
        std::fflush(stdout);
      });
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  int FRows;
  bool FDone = false;
  QMetaObject::Connection FIdle;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: QtTableFloor <database file>\n");
    return 2;
  }
  QApplication App(argc, argv);
  QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
  Db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
  if (!Db.open()) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  QSqlQueryModel Model;
  Model.setQuery(QStringLiteral("SELECT DS_COLOR.*, ID AS ID1 FROM DS_COLOR "
                                "WHERE ROUND(AM,2)=100 ORDER BY IND, NM, ID"),
                 Db);
  while (Model.canFetchMore()) Model.fetchMore();
  QTableView View;
  View.setModel(&Model);
  View.resize(1214, 817);
  TPaintProbe Probe(Model.rowCount());
  View.viewport()->installEventFilter(&Probe);
  View.show();
  return App.exec();
}
