#ifndef THREADCOUNTS_H
#define THREADCOUNTS_H

// The cases of a setting that says how many threads a pool runs, shared by
// the pools that read one: the columns "setting" and "threads" (int) of the
// current _data function, with a row each. Below 1 counts as 2, and there
// are never more threads than cores.
void addThreadCountRows();

// Expects the warning that the setting of that key logs when it asks for
// more threads than there are cores; nothing when it does not.
void expectThreadCountWarning(const char *key, int setting);

#endif // THREADCOUNTS_H
