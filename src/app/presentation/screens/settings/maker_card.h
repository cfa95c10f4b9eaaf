#pragma once

#include <QFrame>

#include <vector>

class QToolButton;

namespace kavren {

class DiagnosticRow;

// The maker's card: the Orbisk logo for the current theme, the "PARENT PLATFORM" badge, a short
// introduction, the maker's addresses and a button that opens the website.
class MakerCard : public QFrame {
    Q_OBJECT
public:
    explicit MakerCard(QWidget* parent = nullptr);

    void setCompact(bool compact);
    QToolButton* logoButton() const { return logo_; }
    const std::vector<DiagnosticRow*>& rows() const { return rows_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showLogo();

    QToolButton* logo_;
    std::vector<DiagnosticRow*> rows_;
    bool logoDark_ = false;
    bool logoShown_ = false;
};

} // namespace kavren
