// ChangedRows.h - the move to the first row after a dataset's rows changed under its cursor (a
// filter switched on or off, or given another text or handler).
#pragma once

class TDataSet;

// First; when it raises (a BeforeScroll refusing the move, a handler failing as a row is read),
// the window is still read again from where the cursor stands, so that it shows none of the rows
// the dataset no longer has, and the first error goes on.
void FirstOfChangedRows(TDataSet* Set);
