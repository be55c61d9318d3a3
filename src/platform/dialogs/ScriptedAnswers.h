#pragma once

#include <QList>

#include <deque>
#include <tuple>
#include <utility>

namespace rolvek {

// The test seam of the boxes and dialogs the program shows: while scripted, none is shown; each takes
// the next answer of its kind a test queued (its own default when none is left) and is recorded as
// shown. One queue per kind of answer: a message box takes a button, an input box a text.
template <typename Record, typename... Answers> class ScriptedAnswers
{
public:
    void enable() { m_on = true; }
    // Back to showing, with nothing queued or recorded.
    void disable() { *this = ScriptedAnswers{}; }
    bool enabled() const { return m_on; }

    template <typename Answer> void queue(Answer answer)
    {
        std::get<std::deque<Answer>>(m_answers).push_back(std::move(answer));
    }

    // The next queued answer of that kind, or `otherwise` when none is left.
    template <typename Answer> Answer take(Answer otherwise)
    {
        auto& answers = std::get<std::deque<Answer>>(m_answers);
        if (answers.empty())
            return otherwise;
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    void record(Record shown) { m_shown.append(std::move(shown)); }
    const QList<Record>& shown() const { return m_shown; }

    // Forgets what was shown and what is queued; a scripted seam stays scripted.
    void clear()
    {
        m_shown.clear();
        std::apply([](auto&... answers) { (answers.clear(), ...); }, m_answers);
    }

private:
    bool m_on = false;
    std::tuple<std::deque<Answers>...> m_answers;
    QList<Record> m_shown;
};

} // namespace rolvek
