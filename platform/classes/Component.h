// Component.h - TComponent: ownership, names, free notification and the streaming hooks.
//
// A component is created with its owner and freed by it: the owner's destructor frees what
// it owns, the last inserted first. A component that holds a reference to a component owned
// elsewhere asks it for FreeNotification and clears the reference in Notification(opRemove).
//
// A component freed by `delete` sends its removal notices before any destructor runs, so a
// receiver may still ask what class it is. One destroyed otherwise (a member, a local) sends
// them from ~TComponent, when only its TComponent part is left: a receiver that must work for
// those too compares the address with what it holds and calls nothing on the component.
//
// A descendant whose Notification override must see its own components leave while it is
// being destroyed calls Destroying() and DestroyComponents() in its own destructor: by the
// time ~TComponent runs, the descendant's part of the object is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"

class TComponent;
class TReader;
class TWriter;

VORENTA_ENUM(TOperation, opInsert, opRemove);

VORENTA_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning,
             csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance);
VORENTA_SET(TComponentState, TComponentStateItem);

VORENTA_ENUM(TComponentStyleItem, csInheritable, csCheckPropAvail, csSubComponent, csTransient);
VORENTA_SET(TComponentStyle, TComponentStyleItem);

// Called by GetChildren for each child to be streamed.
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent;
// Passes Owner's components that have no parent of their own (a form's or a module's
// non-visual components, a menu, not its items or the controls) when Owner is the root
// being written; the roots' GetChildren share it.
void GetOwnedUnparented(TComponent* Owner, const TGetChildProc& Proc, TComponent* Root);

class TComponent : public TPersistent {
  VORENTA_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  // `delete` sends the removal notices while the object is whole, then destroys and frees it.
  static void operator delete(TComponent* Self, std::destroying_delete_t);
  // Frees the memory of a component whose constructor threw.
  static void operator delete(void* Block) noexcept { ::operator delete(Block); }

  // --- Ownership ----------------------------------------------------------------------------
  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const {
    if (FGaps) CloseGaps();
    return static_cast<int>(FComponents.size());
  }
  // The Index-th owned component; EListError "List index out of bounds (%d)" when outside.
  TComponent* Components(int Index) const;
  // The position in the owner's list, or -1 without an owner.
  int ComponentIndex() const;
  void SetComponentIndex(int Value);
  // Takes AComponent from its present owner (if any); its name must be free here.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Owner-list entries moved or renumbered, and free-notification entries passed before the
  // one a removal looks for, since the process started: what freeing costs, for tests.
  static std::uint64_t ListSteps();
  // Frees every owned component, the last first.
  void DestroyComponents();
  // The owned component of that name (case ignored; the first in the list when a stream
  // gave two the same name), or nullptr. A long list is searched through a name index.
  TComponent* FindComponent(const String& AName) const;
  // The same, given NameHashOf(AName): a reader asking several lists for one name works its
  // hash out once.
  TComponent* FindComponent(const String& AName, std::size_t AHash) const;

  // --- Name and tag -------------------------------------------------------------------------
  const String& Name() const { return FName; }
  // The hash the name indexes file a name under (case ignored); NameHash is Name's.
  static std::size_t NameHashOf(std::u16string_view AName);
  std::size_t NameHash() const { return FNameHash; }
  // Raises EComponentError "'%s' is not a valid component name" or "A component named %s
  // already exists" (among the owner's components).
  virtual void SetName(const String& NewName);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  String GetNamePath() const override;

  // --- State --------------------------------------------------------------------------------
  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  // Marks the component as one that streams as part of its owner's property, not by itself.
  void SetSubComponent(bool IsSubComponent);
  // Sets csDestroying here and in every owned component.
  void Destroying();
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetInline(bool Value);
  void SetAncestor(bool Value);

  // --- Free notification --------------------------------------------------------------------
  // AComponent's Notification(this, opRemove) will be called when this component is freed
  // (and the other way round).
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // --- Streaming ----------------------------------------------------------------------------
  // Calls Proc for each child that is streamed with this component; Root is the component
  // being written. The default passes nothing.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  // The owner for children read into this component (the default: none, so the root owns).
  virtual TComponent* GetChildOwner();
  // The parent for children read into this component (the default: the component itself).
  virtual TComponent* GetChildParent();
  // Whether the component has a parent other than its owner (controls do).
  virtual bool HasParent() const;
  virtual TComponent* GetParentComponent() const;
  virtual void SetParentComponent(TComponent* Value);
  // Read and write this component's properties and children; the filer calls these.
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  // Called once after the whole tree has been read: clears csLoading.
  virtual void Loaded();
  // Forwarded down the owned components; clears a free-notification link on opRemove.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  void SetLoading(bool Value);
  void SetReading(bool Value);
  void SetWriting(bool Value);
  void SetFixups(bool Value);

protected:
  TPersistent* GetOwner() const override;
  // Checks that NewName is free among the owner's components (AComponent being renamed).
  virtual void ValidateRename(TComponent* AComponent, const String& CurName,
                              const String& NewName);
  // Sets the name without checks (the reader uses it while loading).
  void ChangeName(const String& NewName);
  // Runs Work, which frees many owned components, without keeping the index of their names up
  // one by one: the index is set aside and afterwards filled again with the components left.
  // Meanwhile a freed component leaves an empty place in the list, closed up when the list is
  // next read, so freeing n components in any order moves each of the rest once, not once for
  // every component freed before it.
  void FreeingMany(const std::function<void()>& Work);

  TComponentState FComponentState;

private:
  class TNameIndex;

  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  // Closes up the places freed while freeing many, renumbering what moved.
  void CloseGaps() const;
  void Renumber(std::size_t From) const;
  // Tells the free-notification list and the owner (so the siblings) that this one goes.
  void SendRemovalNotices();

  TComponent* FOwner = nullptr;
  // Empty places (nullptr) only while freeing many, never at the end; FGaps counts them.
  mutable std::vector<TComponent*> FComponents;
  mutable std::size_t FGaps = 0;
  int FFreeingMany = 0;
  // The component DestroyComponents is freeing, taken off the list already: it still hears of
  // its siblings' leaving (a table of its driver, freed by the table's own close handler).
  TComponent* FFreeingChild = nullptr;
  // This component's place in its owner's list.
  mutable std::size_t FOwnerSlot = 0;
  std::vector<TComponent*> FFreeNotifies;
  // The owned components by name, built by the first search of a long list and kept by
  // Insert, Remove and ChangeName; a reordering of the list drops it.
  mutable std::unique_ptr<TNameIndex> FNameIndex;
  String FName;
  std::size_t FNameHash = 0;
  int FTag = 0;
  TComponentStyle FComponentStyle{csInheritable};
  // The owner has already passed on this component's removal.
  bool FRemovalSent = false;

  friend class TReader;
};
