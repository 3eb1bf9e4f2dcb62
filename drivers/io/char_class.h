// Character classes of the default "C" locale, which the programs never
// change. Written out so that the hot loop needs no locale table look-up;
// `byte` is a value from getc: 0 to 255, or EOF.
#ifndef DRIVERS_IO_CHAR_CLASS_H
#define DRIVERS_IO_CHAR_CLASS_H

// Space, horizontal tab, line feed, vertical tab, form feed, carriage return.
constexpr bool char_is_space(int byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// A to Z and a to z; no byte of 0x80 and above.
constexpr bool char_is_letter(int byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// The bytes that a word may hold: below 0x80 and not white space; one
// look-up where a word is scanned byte by byte.
struct CharWordTable {
    bool word[256];
};

constexpr CharWordTable char_word_table() {
    CharWordTable table{};
    for (int byte = 0; byte < 0x80; ++byte) {
        table.word[byte] = !char_is_space(byte);
    }
    return table;
}

inline constexpr CharWordTable kCharWordTable = char_word_table();

// EOF is no word byte.
constexpr bool char_is_word_byte(int byte) {
    return byte >= 0 && kCharWordTable.word[byte];
}

#endif
