// libspectrum, loaded on first use: its functions this library calls, and its messages.
#pragma once

#include <libspectrum.h>

#include <string>

#include "zxfault.h"

namespace spectrum {

// The functions as name (without the libspectrum_ prefix), in any order.
#define KOVRASK_LIBSPECTRUM_FUNCTIONS(X)                                                         \
    X(init) X(malloc_n) X(free)                                                                  \
    X(tape_alloc) X(tape_free) X(tape_block_alloc) X(tape_block_set_data)                        \
    X(tape_block_set_data_length) X(tape_block_set_pause) X(tape_append_block) X(tape_write)     \
    X(snap_alloc) X(snap_free) X(snap_write) X(snap_set_machine) X(snap_set_a) X(snap_set_f)     \
    X(snap_set_bc) X(snap_set_de) X(snap_set_hl) X(snap_set_a_) X(snap_set_f_) X(snap_set_bc_)   \
    X(snap_set_de_) X(snap_set_hl_) X(snap_set_ix) X(snap_set_iy) X(snap_set_sp) X(snap_set_pc)  \
    X(snap_set_i) X(snap_set_r) X(snap_set_im) X(snap_set_iff1) X(snap_set_iff2)                 \
    X(snap_set_halted) X(snap_set_out_ula) X(snap_set_tstates) X(snap_set_pages)

// libspectrum and everything it needs (GLib, libgcrypt, audio libraries) would cost every
// start of kovrask-asm its loading time; only tapes and snapshots need it.
struct Libspectrum {
#define KOVRASK_LIBSPECTRUM_FIELD(name) decltype(&::libspectrum_##name) name = nullptr;
    KOVRASK_LIBSPECTRUM_FUNCTIONS(KOVRASK_LIBSPECTRUM_FIELD)
#undef KOVRASK_LIBSPECTRUM_FIELD
    // LIBSPECTRUM_FLAG_SNAPSHOT_MAJOR_INFO_LOSS, a variable of the library.
    int snapshotMajorInfoLoss = 0;
};

// Loads and initialises libspectrum once; its messages go to TakeLibspectrumError.
// Every call forgets the messages of earlier operations. nullptr, with the reason in
// error (and its kind in fault, when given), when the library cannot be loaded.
const Libspectrum* LoadLibspectrum(std::string& error, SpectrumFault* fault = nullptr);
// The messages libspectrum reported on this thread since LoadLibspectrum ("unknown error"
// when it said nothing).
std::string TakeLibspectrumError();

}  // namespace spectrum
