#include "core/effect_options.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/durable_file.h"
#include "platform/text.h"

namespace {

// Only the first bytes of a line are looked at; the rest of a longer line is dropped, never read
// as a line of its own.
constexpr size_t kMaxLineBytes = 4096;

struct KeyRow {
    std::string_view prefix;  // the key with its equals sign, as written in the file
    int32_t defaultValue;
    int32_t largestValid;     // a loaded value above this becomes 0
};

// Indexed by CEffectOptionEx::Key.
constexpr std::array<KeyRow, CEffectOptionEx::kCount> kKeys{{
    {"ENABLE=", 0, 1},
    {"BOOSTTAIL=", 4, 4},
    {"GLARE=", 3, 3},
    {"BLUR=", 2, 2},
    {"SPARK=", 3, 3},
    {"SMOKE=", 3, 3},
    {"MODIFICATION=", 2, 2},
    {"FOG=", 2, 2},
}};

// The file's opening lines up to the section start, in UTF-8; written as code page 932.
constexpr std::string_view kHeaderUtf8 =
    "# ■□ 拡張エフェクトオプション設定ファイル □■\n"
    "#\n"
    "# このファイルは、ゲーム内の通常のエフェクトオプションを拡張するものです。\n"
    "# EFFECTの設定がMAX-QUALITYの時のみ有効になり、各エフェクトの細かい\n"
    "# 振る舞いを調整できます。マシンパワーが不足していて十分なパフォーマンスが得られない\n"
    "# 環境等でお試し下さい。\n"
    "# ただしMAX-QUALITYの設定が有効にならない・MAX_QUALITYを設定してもエフェクトが出ない、\n"
    "# といった環境の場合は、ハードウェアの機能が不足しているため、このファイルによる設定は\n"
    "# 無効になります。\n"
    "# 尚、このファイルを有効にした場合は想定外の動作となり、環境によっては\n"
    "# ただしく動作しない可能性があります。\n"
    "# このファイルに関する一切の質問にお答えすることは出来ません。\n"
    "# また、このファイルを設定した場合の動作はサポート対象外となります。\n"
    "# 以上の事を承諾出来ない方、説明の意味が十分にわからない方は、このファイルの設定を\n"
    "# 変更しないで下さい。\n"
    "#\n"
    "# ◆ 各項目の説明\n"
    "# ENABLE= : このファイルによる設定を有効にします。0=無効、1=有効\n"
    "# ※ENABLE=0 の場合、このファイルは設定されていないのと同じ状態になります。\n"
    "# ※以下の全ての設定は0にした場合、オプション自体が無効となり、ゲーム標準の動作となります。\n"
    "# BOOSTTAIL= 拡張ブーストエフェクトを有効にします。1=無効、2-4=有効(値が大きいほど綺麗)\n"
    "# GLARE= 発光エフェクトを設定します。1=無効、2=荒い、3=綺麗\n"
    "# BLUR= 残像効果を設定します。1=無効、2=有効\n"
    "# SPARK= 火花エフェクトを設定します。1=なし、2=少ない、3=多い\n"
    "# SMOKE= 煙エフェクトを設定します。 1=無し、2=少ない、3=多い\n"
    "# MODIFICATION= 変形アニメーションを設定します。 1=無効、2=有効\n"
    "# FOG= フォグ効果を設定します。1=無効、2=有効\n"
    "#\n"
    "# ※このファイルによる設定がうまくいかない場合、一旦このファイルを削除してください。\n"
    "#\n"
    "[SECTION]\n";

constexpr std::string_view kSectionEnd = "[/SECTION]";
constexpr std::string_view kSectionStart = "[SECTION]";

// One line without its line feed, cut to kMaxLineBytes. False at the end of the file.
bool ReadLine(std::istream& in, std::string& line) {
    using Traits = std::char_traits<char>;
    line.clear();
    std::streambuf& buffer = *in.rdbuf();
    Traits::int_type c = buffer.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return false;
    while (!Traits::eq_int_type(c, Traits::eof()) && Traits::to_char_type(c) != '\n') {
        if (line.size() < kMaxLineBytes) line.push_back(Traits::to_char_type(c));
        c = buffer.sbumpc();
    }
    return true;
}

}  // namespace

void CEffectOptionEx::SetDefaults() {
    for (int key = 0; key < kCount; ++key) value[key] = kKeys[key].defaultValue;
}

bool CEffectOptionEx::Load() {
    std::ifstream in(kFileName, std::ios::binary);
    if (!in) {
        SetDefaults();
        return false;
    }
    return Read(in);
}

bool CEffectOptionEx::Read(std::istream& in, std::string* why) {
    for (int32_t& v : value) v = -1;
    bool inSection = false;
    bool complete = false;
    std::string line;
    while (!complete && ReadLine(in, line)) {
        // A zero byte at the start of a line is where a text reader would see the file end.
        if (!line.empty() && line[0] == '\0') break;
        std::string_view text = line;
        if (text.starts_with('#')) continue;
        if (!inSection) {
            inSection = text.starts_with(kSectionStart);
            continue;
        }
        if (text.starts_with(kSectionEnd)) {
            complete = true;
            continue;
        }
        for (int key = 0; key < kCount; ++key) {
            if (!text.starts_with(kKeys[key].prefix)) continue;
            // A key whose text holds no number keeps what it had.
            if (auto number = platform::ParseLeadingInt32(text.substr(kKeys[key].prefix.size())))
                value[key] = *number;
            break;
        }
    }

    std::string wrong;
    if (!inSection)
        wrong = "no \"[SECTION]\" line";
    else if (!complete)
        wrong = "no \"[/SECTION]\" line";
    for (int key = 0; key < kCount && wrong.empty(); ++key)
        if (value[key] < 0) wrong = "no valid \"" + std::string(kKeys[key].prefix) + "\" value";
    if (!wrong.empty()) {
        if (why) *why = std::move(wrong);
        SetDefaults();
        return false;
    }
    for (int key = 0; key < kCount; ++key) {
        if (value[key] > kKeys[key].largestValid) value[key] = 0;
    }
    return true;
}

platform::SaveResult CEffectOptionEx::Save() const {
    std::optional<std::string> bytes = platform::Utf8ToCp932(kHeaderUtf8);
    if (!bytes) {
        errno = EILSEQ;
        return platform::SaveResult::Failed;
    }
    for (int key = 0; key < kCount; ++key) {
        bytes->append(kKeys[key].prefix);
        bytes->append(std::to_string(value[key]));
        bytes->push_back('\n');
    }
    bytes->append(kSectionEnd);
    bytes->push_back('\n');
    return platform::ReplaceFileDurably(kFileName, *bytes);
}

CEffectOptionLoad CEffectOptionEx::LoadOrCreate() {
    CEffectOptionLoad load;
    std::error_code error;
    const auto type = std::filesystem::symlink_status(kFileName, error).type();
    if (type != std::filesystem::file_type::not_found) {
        std::ifstream in(kFileName, std::ios::binary);
        if (in && Read(in, &load.why)) {
            if (value[Enable] == 0) SetDefaults();
            return load;
        }
        if (!in) {
            load.why = CannotBeRead(errno);
            SetDefaults();
        }
        load.refused = true;
        load.kept = KeepRefusedFile(kFileName);
        if (load.kept.name.empty()) return load;  // left as it is: nothing of it may be lost
    } else {
        SetDefaults();
    }
    load.rewritten = true;
    load.written = Save();
    if (load.written != platform::SaveResult::Saved) load.writeError = errno;
    return load;
}

CEffectOptionEx& GetEffectOptionEx() {
    static CEffectOptionEx options = [] {
        CEffectOptionEx created;
        created.SetDefaults();
        return created;
    }();
    return options;
}
