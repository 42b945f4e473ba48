"""Writes bytes as a C++ source file of the library's resources (used by the generators here)."""


def write_resource(out, header, array, function, data):
    for line in header:
        out.write("// " + line + "\n")
    out.write('#include "resources/Resources.h"\n\nnamespace vx {\n\n')
    out.write(f"static const unsigned char {array}[{len(data)}] = {{\n")
    for i in range(0, len(data), 24):
        out.write("    " + ",".join(str(b) for b in data[i:i + 24]) + ",\n")
    out.write("};\n\n")
    out.write(f"std::string_view {function}() {{\n")
    out.write(f"  return {{reinterpret_cast<const char*>({array}), sizeof {array}}};\n}}\n\n")
    out.write("}  // namespace vx\n")
