// CLabBoard: the statements of an experiment source carried out on the game board of a session. Locked
// scene elements are put on the board as the editor keeps them; parts, connections and fuzes are laid
// through the player's operations: carrying from a bar, pointing at a place or a connection point,
// pressing, turning and flipping what is carried.
#pragma once

#include <map>
#include <string>

#include "ExperimentSource.h"

class MO;
struct CTag;

namespace labkit {

class CLabSession;

class CLabBoard {
public:
    explicit CLabBoard(CLabSession& session) : m_Session(session) {}

    // The bar the player's operations take from: the level's own bar in game mode, the element bars in
    // the editor.
    MO* BarRoot() const;

    // A locked scene element, its target link, or a connection or fuze of the scene or solution.
    bool Apply(const labsource::Experiment& experiment, const labsource::Action& action, std::string& error);
    // Gives the scene labels to the placed elements of a board loaded from a lab: the n-th element and
    // fuze statement of the scene is the n-th placed element.
    bool BindScene(const labsource::Experiment& experiment, std::string& error);

    // Forgets the labels of a board left behind.
    void Reset()
    {
        m_Labels.clear();
        m_nPlaced = 0;
    }

    MO* Labelled(const std::string& label) const;
    // The n-th point (from 1) of that name in the element: its own parts first, then its children
    // depth-first.
    static CTag* FindPoint(MO* element, const std::string& name, int n = 1);

    // The connection points of a template as it stands at (0, 0): name, kind and offset from the element,
    // one line each; empty when there is no such template.
    std::string DescribePoints(const std::string& templateName);

    // How many parts of the bar the solution used (pieces and connector units), for the limits check.
    int PlacedCount() const { return m_nPlaced; }

private:
    bool PutElement(const labsource::Experiment& e, const labsource::Action& a, std::string& error);
    bool PlacePart(const labsource::Experiment& e, const labsource::Action& a, std::string& error);
    bool Connect(const labsource::Experiment& e, const labsource::Action& a, std::string& error);
    bool LayFuze(const labsource::Experiment& e, const labsource::Action& a, std::string& error);
    bool Switch(const labsource::Experiment& e, const labsource::Action& a, std::string& error);
    // Takes one unit of the bar entry onto the cursor as a press on it does; null when it is not there.
    MO* Carry(const std::string& templateName);
    void CursorAt(float x, float y);
    // Refreshes the board as a frame does before the press: positions of points, laid fuze keys, the
    // decision whether the carried parts may be put down.
    void Frame();
    bool Press(MO* hovered);
    void EndCarry();

    CLabSession& m_Session;
    std::map<std::string, MO*> m_Labels;
    int m_nPlaced = 0;
};

}  // namespace labkit
