/*
 * Holds the data list's search conditions. It matches list rows against a record's filters, reads
 * conditions from launch parameters, and stores each operator's conditions and sort column per
 * list type in KENSAKUJYOKEN. Name filters are compared after ToFullWidthUpper folds both sides to
 * full-width upper case, so half-width and full-width input match alike. Grid columns and stored
 * SORTCOL codes differ and are converted through kSortColOfColumn in both directions. SelectRecord
 * creates the operator's row on first read, and UpdateRecordSortField only changes an existing
 * row.
 */
#include "data/TDataKensakuRec.h"

#include <cstdio>

#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TOwnTransaction.h"
#include "db/InsertUnlessAdded.h"
#include "db/Query.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

constexpr const char* kSelectFailed = "検索条件レコードの参照に失敗しました。";
constexpr const char* kUpdateFailed = "検索条件レコードの更新に失敗しました。";

// Stored SORTCOL codes by grid column 0 to 6.
constexpr int kSortColOfColumn[] = {0, 6, 1, 2, 3, 4, 5};

// Decodes without validation. The lead byte alone fixes the length: one byte below 0x80, two below
// 0xE0, three below 0xF0, else four. Each following byte adds its low six bits. A sequence cut off
// at the end yields the bits read so far, and the loop ends.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1   ? c
                        : length == 2 ? (c & 0x1F)
                        : length == 3 ? (c & 0x0F)
                                      : (c & 0x07);
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out += code;
        i += length;
    }
    return out;
}

// Inverse of decodeUtf8, chosen by the code point's range: one byte below 0x80, two below 0x800,
// three below 0x10000, four above.
std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Full-width forms of the half-width katakana U+FF61 to U+FF9F.
constexpr char32_t kKatakana[] = {
    U'。', U'「', U'」', U'、', U'・', U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ',
    U'ョ', U'ッ', U'ー', U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ',
    U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ', U'チ', U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ',
    U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ', U'ム', U'メ', U'モ', U'ヤ',
    U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン', U'゛', U'゜'};

// Whether a full-width letter has its voiced form at the next code point: letters at an even
// distance from カ up to ト, every third letter from ハ to ホ, or ウ. ウ's voiced form ヴ is not
// adjacent, so the caller handles it separately.
bool takesVoicedMark(char32_t c) {
    return (c >= U'カ' && c <= U'ト' && (c - U'カ') % 2 == 0) ||
           (c >= U'ハ' && c <= U'ホ' && (c - U'ハ') % 3 == 0) || c == U'ウ';
}

// Version text "major.minor1", so 2 and 10 give "2.10"; the Exact and AtLeast version filters
// compare against it.
std::string versionText(int major, int minor1) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%d", major, minor1);
    return buffer;
}

}  // namespace

std::string ToFullWidthUpper(const std::string& text) {
    std::u32string out;
    for (char32_t c : decodeUtf8(text)) {
        if (c == U' ') {
            c = U'　';
        } else if (c > 0x20 && c < 0x7F) {
            c = c - 0x21 + 0xFF01;
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            const char32_t full = kKatakana[c - 0xFF61];
            // A half-width voiced mark after a letter that takes it merges into that letter
            // instead of being appended: "ｶﾞ" gives ガ (カ plus one), and "ｳﾞ" gives ヴ. After any
            // other letter the mark stays as ゛.
            if (!out.empty() && full == U'゛' && takesVoicedMark(out.back())) {
                out.back() = out.back() == U'ウ' ? U'ヴ' : out.back() + 1;
                continue;
            }
            // A semi-voiced mark after ハ, ヒ, フ, ヘ or ホ moves that letter two code points on, so
            // "ﾊﾟ" gives パ.
            if (!out.empty() && full == U'゜' && out.back() >= U'ハ' && out.back() <= U'ホ' &&
                (out.back() - U'ハ') % 3 == 0) {
                out.back() += 2;
                continue;
            }
            c = full;
        }
        // Runs after the ASCII shift, so ASCII lower case arrives here as U+FF41..FF5A and is
        // raised: 'a' becomes U+FF41, then 'Ａ' U+FF21.
        if (c >= 0xFF41 && c <= 0xFF5A) {
            c -= 0x20;
        }
        out += c;
    }
    return encodeUtf8(out);
}

// Resets only the filter conditions; OPCODE, LISTTYPE, JYOKENUSE and the sort fields keep their
// values.
void TDataKensakuRec::ClearFilters() {
    DATATYPE = 0;
    CODETYPE = 0;
    DATACODE.clear();
    DATANAME.clear();
    TANTO = 0;
    DATAVER.clear();
    DATAVER2.clear();
    VerKind = TVerKind::Exact;
    SEIHINNAME.clear();
}

// Inverse of kSortColOfColumn over grid columns 1 to 6: stored 6 gives column 1, and stored 1
// gives column 2. Stored 0, or any code not in the table, gives column 0.
int TDataKensakuRec::GridColumnOfSortCol(int stored) {
    for (int column = 1; column < 7; ++column) {
        if (kSortColOfColumn[column] == stored) {
            return column;
        }
    }
    return 0;
}

// Column 0, or any column outside 1 to 6, stores 0.
int TDataKensakuRec::SortColOfGridColumn(int column) {
    return column > 0 && column < 7 ? kSortColOfColumn[column] : 0;
}

// Column 1 sorts with type 7, columns 2 to 6 with their own number, and any other column with 1.
int TDataKensakuRec::SortTypeOfColumn(int column) {
    if (column == 1) {
        return 7;
    }
    return column >= 2 && column <= 6 ? column : 1;
}

// Reads key=value lines, comparing keys without regard to case; lines without '=' and unknown keys
// are skipped. Without a JyokenSet key (with any value) nothing is returned. Among DataVer,
// DataVerMajor and DataVerMore, the last line decides both the version text and its kind. A
// DataType or CodeType that is not an integer reads as 0.
std::optional<TDataKensakuRec> TDataKensakuRec::FromParams(const std::vector<std::string>& lines) {
    TDataKensakuRec rec;
    bool set = false;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        auto is = [&](const char* name) { return platform::equalsIgnoreCase(key, name); };
        if (is("JyokenSet")) {
            set = true;
        } else if (is("DataType")) {
            rec.DATATYPE = int(platform::parseInteger(value).value_or(0));
        } else if (is("CodeType")) {
            rec.CODETYPE = int(platform::parseInteger(value).value_or(0));
        } else if (is("DataVer")) {
            rec.DATAVER = value;
            rec.VerKind = TVerKind::Exact;
        } else if (is("DataVerMajor")) {
            rec.DATAVER = value;
            rec.VerKind = TVerKind::Major;
        } else if (is("DataVerMore")) {
            rec.DATAVER = value;
            rec.VerKind = TVerKind::AtLeast;
        }
    }
    if (!set) {
        return std::nullopt;
    }
    rec.JYOKENUSE = 1;
    return rec;
}

// Checks each filter in turn, and a zero or empty filter lets every row through. DATAVER2 and
// SEIHINNAME are not checked here, and CODETYPE is checked only together with a positive DATATYPE.
bool TDataKensakuRec::Matches(const TDataListRec& row) const {
    // With both type filters set, the two numbers are joined as decimal text and compared with the
    // row's pair joined the same way: DATATYPE 3 with CODETYPE 1 needs the row to read "31".
    // DATATYPE -13 accepts rows of type 1 or 3, and other values of 0 or below filter nothing.
    if (DATATYPE > 0 && CODETYPE != 0) {
        if (std::to_string(DATATYPE) + std::to_string(CODETYPE) !=
            std::to_string(row.DATATYPE) + std::to_string(row.CODETYPE)) {
            return false;
        }
    } else if (DATATYPE > 0) {
        if (row.DATATYPE != DATATYPE) {
            return false;
        }
    } else if (DATATYPE == -13) {
        if (row.DATATYPE != 1 && row.DATATYPE != 3) {
            return false;
        }
    }
    if (!DATANAME.empty() &&
        ToFullWidthUpper(row.ENTTEXT).find(ToFullWidthUpper(DATANAME)) == std::string::npos) {
        return false;
    }
    if (TANTO != 0 && row.TANTOU != TANTO) {
        return false;
    }
    if (!DATAVER.empty()) {
        switch (VerKind) {
            case TVerKind::Exact:
                if (versionText(row.VER_MAJOR, row.VER_MINOR1) != DATAVER) {
                    return false;
                }
                break;
            case TVerKind::Major:
                if (std::to_string(row.VER_MAJOR) != DATAVER) {
                    return false;
                }
                break;
            case TVerKind::AtLeast:
                // A plain text comparison, as the stored condition has always been read.
                if (!(DATAVER <= versionText(row.VER_MAJOR, row.VER_MINOR1))) {
                    return false;
                }
                break;
        }
    }
    if (!DATACODE.empty()) {
        // The row's code is cut or space-padded to the filter's length and compared without case:
        // "AB" matches "ab123" but not "A".
        std::string code = row.DATACODE.substr(0, DATACODE.size());
        code.resize(DATACODE.size(), ' ');
        if (!platform::equalsIgnoreCase(code, DATACODE)) {
            return false;
        }
    }
    return true;
}

// Reads the operator's conditions for one list type in a read-committed, no-wait transaction of
// its own. rec is reset first, so no earlier values survive. It returns true both when the row is
// found and when it is just created; after creation rec holds only the defaults plus OPCODE and
// LISTTYPE.
bool TDataKensakuStore::SelectRecord(int opCode, int listType, TDataKensakuRec& rec) {
    db::Transaction transaction(m_dm.IBDatabaseDEF());
    transaction.params() = {"read_committed", "rec_version", "nowait"};
    return ReportedUnit(
        m_dm.IBDatabaseDEF(), transaction, "TDataListKensakuBox.SelectRecord", kSelectFailed, false,
        [&](db::Query& q) {
            q.setSql(
                "SELECT JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,TANTO,DATAVER,SEIHINNAME,"
                "SORTCOL,SORTTYPE FROM KENSAKUJYOKEN\n"
                "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
            q.param("OPCODE").setInt(opCode);
            q.param("LISTTYPE").setInt(listType);
            q.open();
            rec = TDataKensakuRec();
            rec.OPCODE = opCode;
            rec.LISTTYPE = listType;
            if (!q.eof()) {
                rec.JYOKENUSE = q.field("JYOKENUSE").asInt();
                rec.DATATYPE = q.field("DATATYPE").asInt();
                rec.CODETYPE = q.field("CODETYPE").asInt();
                rec.DATACODE = q.field("DATACODE").asString();
                rec.DATANAME = q.field("DATANAME").asString();
                // TANTO is stored as text; anything that is not an integer reads as 0, which
                // disables the operator filter.
                rec.TANTO = int(platform::parseInteger(q.field("TANTO").asString()).value_or(0));
                rec.DATAVER = q.field("DATAVER").asString();
                rec.SEIHINNAME = q.field("SEIHINNAME").asString();
                // The stored SORTCOL code becomes a grid column; SORTTYPE is kept as stored.
                rec.SortColumn = TDataKensakuRec::GridColumnOfSortCol(q.field("SORTCOL").asInt());
                rec.SORTTYPE = q.field("SORTTYPE").asInt();
                q.close();
                return true;
            }
            q.close();
            // Made empty on the first read; the same operator opening the
            // list on two computers at once makes it twice.
            db::insertUnlessAdded(
                q,
                "INSERT INTO KENSAKUJYOKEN(OPCODE,LISTTYPE,JYOKENUSE,DATATYPE,CODETYPE,DATACODE,"
                "DATANAME,TANTO,DATAVER,SEIHINNAME,SORTCOL,SORTTYPE)\n"
                "VALUES(:OPCODE,:LISTTYPE,:JYOKENUSE,:DATATYPE,:CODETYPE,:DATACODE,:DATANAME,"
                ":TANTO,:DATAVER,:SEIHINNAME,:SORTCOL,:SORTTYPE)",
                [&](db::Query& insert) {
                    insert.param("OPCODE").setInt(opCode);
                    insert.param("LISTTYPE").setInt(listType);
                    // The new row stores zero codes and empty texts, with TANTO also written as
                    // empty text.
                    for (const char* zero :
                         {"JYOKENUSE", "DATATYPE", "CODETYPE", "SORTCOL", "SORTTYPE"}) {
                        insert.param(zero).setInt(0);
                    }
                    for (const char* empty :
                         {"DATACODE", "DATANAME", "TANTO", "DATAVER", "SEIHINNAME"}) {
                        insert.param(empty).setString("");
                    }
                });
            return true;
        });
}

// Writes back only SORTCOL and SORTTYPE, turning the grid column into its stored code; the other
// conditions stay as they are. No row is created here, so for an operator with no row the update
// changes nothing until SelectRecord has made one.
bool TDataKensakuStore::UpdateRecordSortField(const TDataKensakuRec& rec) {
    db::Transaction transaction(m_dm.IBDatabaseDEF());
    transaction.params() = {"read_committed", "rec_version", "nowait"};
    return ReportedUnit(
        m_dm.IBDatabaseDEF(), transaction, "TDataListKensakuBox.UpdateRecordSortField",
        kUpdateFailed, false, [&](db::Query& q) {
            q.setSql(
                "UPDATE KENSAKUJYOKEN\n"
                "SET SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE\n"
                "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
            q.param("SORTCOL").setInt(TDataKensakuRec::SortColOfGridColumn(rec.SortColumn));
            q.param("SORTTYPE").setInt(rec.SORTTYPE);
            q.param("OPCODE").setInt(rec.OPCODE);
            q.param("LISTTYPE").setInt(rec.LISTTYPE);
            q.execute();
            return true;
        });
}

}  // namespace rendo
