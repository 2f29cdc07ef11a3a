#pragma once
// The caret and the selection of an edit box, as character indices into its text: the
// selection runs from Start up to End (Start <= End, empty when equal), and the caret usually
// stands at one of its ends. Every change takes the text's length or the edit made to it, so
// the indices never point outside the text.
namespace tarn::gui {

class TextSelection {
 public:
  int Caret() const { return m_Caret; }
  int Start() const { return m_Start; }
  int End() const { return m_End; }
  int Size() const { return m_End - m_Start; }
  bool IsEmpty() const { return m_Start == m_End; }
  bool IsCaretAtAnEnd() const { return m_Caret == m_Start || m_Caret == m_End; }

  // Keeps every index inside a text of `length` characters, after the text was replaced.
  void Fit(int length);
  // The caret at index, kept inside the text; the selection stays.
  void PlaceCaret(int index, int length);
  // The characters between two indices, in either order, kept inside the text; the caret stays.
  void Select(int from, int to, int length);
  // An empty selection at the caret.
  void Collapse() { m_Start = m_End = m_Caret; }
  // The text lost `count` characters at `from`: indices past them move back by as many, and
  // indices inside them move to `from`.
  void Erased(int from, int count);

 private:
  int m_Caret = 0;
  int m_Start = 0;
  int m_End = 0;
};

}  // namespace tarn::gui
