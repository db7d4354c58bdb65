/*
 * Builds group texts in memory by repeating blocks or lines until the requested size is reached;
 * only the indented block takes the size as a width instead. The realistic text varies its blocks
 * with a seeded random generator, while the other shapes are fixed. No state outlives a call, so
 * within one build equal arguments give equal text and separate runs can be compared.
 */
#include "group_texts.h"

#include <random>

namespace shatterwick::bench {

namespace {

void append_block(std::string& text, std::mt19937& random, std::string const& indent, std::string const& name)
{
    // Halved below, a draw of 4 to 34 puts 2 to 17 lines on each side of the markers; a 9 gives 4.
    std::uniform_int_distribution<int> line_count(4, 34);
    std::uniform_int_distribution<int> number(0, 99999);
    int const before = line_count(random) / 2;
    int const after = line_count(random) / 2;
    std::string const inner = indent + "  ";

    text += indent + "Block\n" + indent + "{\n";
    if (!name.empty())
        text += inner + "Name = \"" + name + "\";\n";
    for (int i = 0; i < before; ++i)
        text += inner + "Property" + std::to_string(i) + " = " + std::to_string(number(random)) + ";\n";
    text += inner + "DamageThreshold = 1;\n" + inner + "DeleteAfterDeath = 1;\n";
    // 25000 of the 100000 possible draws divide by 4, which makes it one block in four.
    if (number(random) % 4 == 0) {
        text += inner + "Damaged\n" + inner + "{\n";
        for (int id = 0; id < 6; ++id)
            text += inner + "  " + std::to_string(id * 7) + " = 1;\n";
        text += inner + "}\n";
    }
    for (int i = 0; i < after; ++i)
        text += inner + "Setting" + std::to_string(i) + " = " + std::to_string(number(random)) + ";\n";
    text += indent + "}\n";
}

} // namespace

std::string realistic_group_text(std::size_t size, std::string const& name)
{
    std::mt19937 random(2026);
    std::string text;
    text.reserve(size + 4096);
    while (text.size() < size) {
        // An even draw adds one top-level block, an odd one a Group holding two nested blocks.
        if (random() % 2 == 0) {
            append_block(text, random, "", name);
        } else {
            text += "Group\n{\n";
            append_block(text, random, "  ", name);
            append_block(text, random, "  ", name);
            text += "}\n";
        }
    }
    return text;
}

std::string small_named_blocks(std::size_t size, std::string const& name, std::string const& comment)
{
    std::string text;
    text.reserve(size + 4096);
    // The counter makes each name distinct and puts the comment before blocks 0, 7, 14 and so on.
    for (std::size_t number = 0; text.size() < size; ++number) {
        if (number % 7 == 0)
            text += "// " + comment + "\n";
        text += "Block\n{\n  Name = \"" + name + "_" + std::to_string(number) + "\";\n";
        text += "  Mass = 1250;\n  Material = \"Steel\";\n  Position = 12.5, 0.25, -3.75;\n";
        text += "  Rotation = 0, 90, 0;\n  Scale = 1, 1, 1;\n  Health = 100;\n";
        text += "  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n";
    }
    return text;
}

std::string keywords_without_markers(std::size_t size)
{
    std::string text;
    // A block is 22 bytes, so the loop overshoots by at most 21; the 64 spare bytes also hold the
    // 24-byte marker line that keywords_before_lone_deletion_marker appends.
    text.reserve(size + 64);
    while (text.size() < size)
        text += "Block\n{\n  Mass = 1;\n}\n";
    return text;
}

std::string keywords_before_lone_deletion_marker(std::size_t size)
{
    std::string text = keywords_without_markers(size);
    // This lands after the last closing brace, so the marker belongs to no block.
    text += "  DeleteAfterDeath = 1;\n";
    return text;
}

std::string one_huge_block(std::size_t size)
{
    std::string text = "Block\n{\n";
    text.reserve(size + 64);
    while (text.size() < size)
        text += "  Mass = 1;\n";
    text += "  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n";
    return text;
}

std::string hugely_indented_block(std::size_t size)
{
    // The indentation is used twice, so the text is slightly over twice `size`.
    std::string const indent(size, ' ');
    return "Block\n{\n" + indent + "DamageThreshold = 1;\n" + indent + "DeleteAfterDeath = 1;\n}\n";
}

std::string markers_far_apart(std::size_t size)
{
    std::string text;
    // One block is about 24 KB, nearly all filler, so the slack covers the last one.
    text.reserve(size + 64 * 1024);
    while (text.size() < size) {
        text += "Block\n{\n  DamageThreshold = 1;\n";
        for (int i = 0; i < 2000; ++i)
            text += "  Mass = 1;\n";
        text += "  DeleteAfterDeath = 1;\n}\n";
    }
    return text;
}

} // namespace shatterwick::bench
