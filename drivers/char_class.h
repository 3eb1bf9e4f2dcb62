// Character classes of the default "C" locale, which the programs never
// change. Written out so that the hot loop needs no locale table look-up;
// `byte` is a value from getc: 0 to 255, or EOF.
#ifndef DRIVERS_CHAR_CLASS_H
#define DRIVERS_CHAR_CLASS_H

// Space, horizontal tab, line feed, vertical tab, form feed, carriage return.
constexpr bool char_is_space(int byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// A to Z and a to z; no byte of 0x80 and above.
constexpr bool char_is_letter(int byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// A byte that a word may hold: below 0x80 and not white space (EOF is none).
constexpr bool char_is_word_byte(int byte) {
    return byte >= 0 && byte < 0x80 && !char_is_space(byte);
}

#endif
