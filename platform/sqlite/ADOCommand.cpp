// ADOCommand.cpp - TADOCommand: statements that return no rows, with named parameters.
//
// The text may hold several statements; they run in one savepoint, so a failure in any of
// them leaves nothing of the others written. Prepared statements are kept until the text or
// the connection changes and re-bound on every Execute.
#include "platform/sqlite/ADODB.h"

#include <vector>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sqlite/ADODB_p.h"

using namespace SqliteImpl;

struct TADOCommand::Impl {
  std::vector<std::unique_ptr<TStatement>> Statements;
  // The number and date columns they read, those compared with a parameter, and the names of
  // the columns deciding which rows they reach.
  std::vector<TColumnRead> Typed;
  std::vector<TParamLink> Links;
  std::vector<std::string> Membership;
  bool Prepared = false;
};

REGISTER_CLASS(TADOCommand) {
  Class.Property("Connection", &TADOCommand::Connection, &TADOCommand::SetConnection)
      .Property("CommandText", &TADOCommand::CommandText, &TADOCommand::SetCommandText)
      .Property("ParamCheck", &TADOCommand::ParamCheck, &TADOCommand::SetParamCheck, true);
}

TADOCommand::TADOCommand(TComponent* AOwner)
    : TComponent(AOwner),
      FParameters(std::make_unique<TParameters>()),
      FImpl(std::make_unique<Impl>()) {}

TADOCommand::~TADOCommand() { SetConnection(nullptr); }

void TADOCommand::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  ConnectionClosing();
  TADOConnection::Rebind(this, FConnection, Value);
}

void TADOCommand::SetCommandText(const String& Value) {
  if (Value == FCommandText) return;
  ConnectionClosing();
  FCommandText = Value;
  if (!FParamCheck) return;
  FParameters->ParseSQLKeepingValues(Value);
}

bool TADOCommand::Prepared() const { return FImpl->Prepared; }

void TADOCommand::SetPrepared(bool Value) {
  if (!Value) return ConnectionClosing();
  if (FImpl->Prepared) return;
  if (!FConnection) throw EDatabaseError(Text::NoConnection);
  sqlite3* Db = FConnection->Core().Db;
  const std::string Sql = StringToUtf8(FCommandText);
  std::vector<std::unique_ptr<TStatement>> Statements;
  std::vector<TColumnRead> Reads;
  {
    TReadRecorder Recorder(FConnection->Core(), Reads);
    for (size_t Offset = 0; Offset != std::string::npos;) {
      auto Stmt = std::make_unique<TStatement>();
      Offset = Stmt->Prepare(Db, Sql, Offset, true);
      if (*Stmt) Statements.push_back(std::move(Stmt));
    }
  }
  FImpl->Typed = TypedColumns(Db, Reads);
  FImpl->Links = ParamLinks(Sql);
  FImpl->Membership = MembershipNames(Sql);
  if (Statements.empty()) throw EDatabaseError(Text::EmptyCommand);
  FImpl->Statements = std::move(Statements);
  FImpl->Prepared = true;
}

int TADOCommand::Execute() {
  SetPrepared(true);
  sqlite3* Db = FConnection->Core().Db;
  // A value the command reads that its column's field cannot hold would be dropped where SQL
  // compares on it or count as 0 where it sums: the command runs only when the rows it reaches
  // hold none.
  std::vector<TStoredValueFault> Faults =
      ReachedBadValues(FConnection->Core(), FImpl->Typed, FImpl->Links, FImpl->Membership,
                       *FParameters);
  if (!Faults.empty()) throw EADOStoredValue(std::move(Faults));
  // A figure computed from a huge number it reads may overflow: the rows it wrote are looked
  // at, and an infinite figure undoes the whole command, naming the numbers.
  const std::vector<TStoredValueFault> Huge =
      ReachedHugeValues(FConnection->Core(), FImpl->Typed, FImpl->Links, *FParameters);
  auto Run = [&] {
    int Changed = 0;
    for (const auto& Stmt : FImpl->Statements) {
      BindParams(Stmt->Handle(), *FParameters);
      Changed += RunToEnd(Db, Stmt->Handle());
    }
    return Changed;
  };
  if (!Huge.empty())
    return InSavepoint(Db, [&] {
      const TChangeRecorder Changes(Db);
      const int Changed = Run();
      if (Changes.WroteInfinite()) throw EADOStoredValue(Huge);
      return Changed;
    });
  if (FImpl->Statements.size() == 1) return Run();  // one statement is atomic by itself
  return InSavepoint(Db, Run);
}

void TADOCommand::ConnectionClosing() {
  FImpl->Statements.clear();
  FImpl->Prepared = false;
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection) {
    ConnectionClosing();
    FConnection = nullptr;
  }
}
