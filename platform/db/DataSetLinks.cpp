// DataSetLinks.cpp - TDataSet: the graph of links between datasets (master source, lookup
// fields, a descendant's own sources) and the check that refuses a link closing a circle
// (the order it keeps is in LinkOrder.cpp).
#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

// Visits this dataset and every one it reads from, each once, until Stop answers true.
// Time linear in the datasets and links it reaches.
bool TDataSet::ReachesAny(const std::function<bool(const TDataSet*)>& Stop) const {
  std::unordered_set<const TDataSet*> Seen{this};
  std::vector<const TDataSet*> Pending{this};
  std::vector<TDataSet*> Sources;
  while (!Pending.empty()) {
    const TDataSet* Set = Pending.back();
    Pending.pop_back();
    if (Stop(Set)) return true;
    Sources.clear();
    Set->GetReadSources(Sources);
    for (TDataSet* Source : Sources)
      if (Seen.insert(Source).second) Pending.push_back(Source);
  }
  return false;
}

bool TDataSet::DependsOn(const TDataSet* Target) const {
  return Target && ReachesAny([Target](const TDataSet* Set) { return Set == Target; });
}

bool TDataSet::DependsOn(const TDataSource* Source) const {
  return Source && ReachesAny([Source](const TDataSet* Set) { return Set->GetDataSource() == Source; });
}

void TDataSet::CheckCircularLink(const TDataSet* Target) const {
  if (!TLinkOrder::Admit(this, Target)) DatabaseError(DBText::CircularDataLink, this);
}
