#pragma once
// The links that a page's own anchors point to, for limits that count them: the raw
// value of the href attribute of each <a> start tag, in page order. Comments and the
// content of <script>, <style>, <title> and <textarea> hold no anchors.
//   anchorHrefs("<a href=\"/y\">York</a> <A HREF=/n>x</A> <!-- <a href=z> -->") == {"/y", "/n"}
#include <string_view>
#include <vector>

std::vector<std::string_view> anchorHrefs(std::string_view html);
