#pragma once
// "effectOptionEx.ini": eight fine-tuning values for the graphics effects, used only at the
// highest quality preset.

#include <cstdint>
#include <iosfwd>

class CEffectOptionEx {
public:
    enum Key { Enable, BoostTail, Glare, Blur, Spark, Smoke, Modification, Fog, kCount };
    static constexpr char kFileName[] = "effectOptionEx.ini";

    int32_t value[kCount];

    void SetDefaults();
    bool Load();          // true when "effectOptionEx.ini" was complete and valid
    bool Read(std::istream& in);  // the same from the file's bytes in in
    // Writes the file through a temporary file; false when it could not be (errno tells why, and
    // the old file is kept).
    bool Save() const;
    // Load, rewrite a bad file, then defaults in memory unless ENABLE is 1; false when the file
    // had to be rewritten and could not be (errno tells why).
    bool LoadOrCreate();
};

// The one process-wide object, created with the defaults on first use.
CEffectOptionEx& GetEffectOptionEx();
