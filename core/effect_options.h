#pragma once
// "effectOptionEx.ini": eight fine-tuning values for the graphics effects, used only at the
// highest quality preset.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/refused_file.h"
#include "platform/durable_file.h"

// What CEffectOptionEx::LoadOrCreate found and did with the file.
struct CEffectOptionLoad {
    bool refused = false;  // the file was there but not complete and valid (or not readable)
    std::string why;       // why it was refused
    KeptFile kept;         // where the refused file went; a file that could not be kept is left as it is
    bool rewritten = false;  // the defaults were written: the file was missing, or refused and kept
    platform::SaveResult written = platform::SaveResult::Saved;  // how that write went
    int writeError = 0;    // errno of a write that was not Saved
};

class CEffectOptionEx {
public:
    enum Key { Enable, BoostTail, Glare, Blur, Spark, Smoke, Modification, Fog, kCount };
    static constexpr char kFileName[] = "effectOptionEx.ini";

    int32_t value[kCount];

    void SetDefaults();
    bool Load();          // true when "effectOptionEx.ini" was complete and valid
    // The same from the file's bytes in in; on false, why (when given) says what was wrong.
    bool Read(std::istream& in, std::string* why = nullptr);
    // Writes the file through a temporary file; unless Saved, errno tells why (on Failed the old
    // file is kept).
    platform::SaveResult Save() const;
    // Load; a missing file is written with the defaults, and a refused one is first set aside
    // (KeepRefusedFile) and then rewritten; one that cannot be set aside is left as it is. Then
    // the defaults in memory unless ENABLE is 1.
    CEffectOptionLoad LoadOrCreate();
};

// The one process-wide object, created with the defaults on first use.
CEffectOptionEx& GetEffectOptionEx();
